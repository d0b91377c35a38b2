/*
 * Picks the folder for saved data, creates it where possible, and checks separately whether the
 * result is a folder. Creation errors are dropped in ResolveDataDirectory, so DataDirectoryUsable
 * is the call that reports them.
 */
#include "engine/store/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace th {

namespace {

std::filesystem::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    // sysconf gives -1 when the system names no limit, and 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing account also returns 0, with `found` left null. The strings lie in `buffer`; the
    // returned path copies them out.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0')
        return found->pw_dir;
    return std::filesystem::current_path();
}

}  // namespace

std::filesystem::path ResolveDataDirectory(const std::filesystem::path& override) {
    std::filesystem::path directory;
    if (!override.empty()) {
        directory = override;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME");
               xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
        directory = std::filesystem::path(xdg) / "timberhaul";
    } else {
        directory = HomeDirectory() / ".local" / "share" / "timberhaul";
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    return directory;
}

bool DataDirectoryUsable(const std::filesystem::path& directory, std::string& why) {
    std::error_code error;
    const auto status = std::filesystem::status(directory, error);
    // Tested before the error code, which may be set for a missing path too and would replace this
    // message.
    if (status.type() == std::filesystem::file_type::not_found) {
        why = "it does not exist and cannot be created";
        return false;
    }
    if (error) {
        why = error.message();
        return false;
    }
    if (status.type() != std::filesystem::file_type::directory) {
        why = "it is not a folder";
        return false;
    }
    return true;
}

}  // namespace th

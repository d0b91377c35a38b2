/*
 * Makes, checks and keeps the random id of an installation. Loading returns the stored id if it is
 * valid; otherwise a new one is made, written to a temporary file and renamed into place. Failing
 * to store it is only logged, so the caller gets a usable id either way.
 */
#include "engine/push/InstallationId.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "engine/core/Log.h"

namespace th {

std::string InstallationId::Make() {
    // std::random_device reads the system's entropy source; the engine's seeded generator would give
    // every installation the same id.
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    // Four words of 32 bits give 8 digits each, 32 in all, lowest four bits first: 0x1234abcd
    // becomes "dcba4321".
    for (int word = 0; word < 4; ++word) {
        uint32_t bits = device();
        for (int i = 0; i < 8; ++i, bits >>= 4) id += kHex[bits & 15];
    }
    return id;
}

// Upper case is refused, so an id has one spelling only.
bool InstallationId::IsValid(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string InstallationId::LoadOrCreate(const std::filesystem::path& dataDir, Log& log) {
    if (dataDir.empty()) return Make();
    const std::filesystem::path file = dataDir / kFileName;
    std::error_code ec;
    // An error from exists() counts as no file, and a new id is made.
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (IsValid(text)) return text;
        log.Warning(file.string() + ": not an installation id (32 hex digits); a new one replaces it");
    }
    std::string id = Make();
    // Written beside and renamed over, so that a crash leaves the old file or the new one, never half.
    std::filesystem::path temporary = file;
    // Appends to the file name, giving "installation-id.new" in the same folder, so the rename
    // stays within one file system.
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << id << "\n";
        // Closed before the test because buffered data may fail to reach the file only at this
        // point.
        out.close();
        if (!out) {
            log.Warning(file.string() + ": cannot be written; the push token lasts for this run only");
            std::filesystem::remove(temporary, ec);
            return id;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        // Logged before the clean-up, which overwrites `ec`.
        log.Warning(file.string() + ": cannot be written (" + ec.message() +
                    "); the push token lasts for this run only");
        std::filesystem::remove(temporary, ec);
    }
    return id;
}

}  // namespace th

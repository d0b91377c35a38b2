/*
 * Settles on one asset folder: a given path is returned unchecked, otherwise the first candidate
 * near the running executable that contains a build.json wins, and failure is an exception.
 */
#include "app/AssetDirectory.h"

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace th {

std::filesystem::path ResolveAssetDirectory(const std::filesystem::path& given) {
    if (!given.empty()) return given;
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw std::runtime_error("cannot tell where the program is (" + ec.message() + "); use --assets DIR");
    const std::filesystem::path dir = program.parent_path();
    const std::vector<std::filesystem::path> candidates = {dir / "assets",
                                                           dir / ".." / "share" / "timberhaul" / "assets"};
    std::string looked;
    for (const auto& c : candidates) {
        // With an error code passed, a missing or unreadable candidate counts as not found instead
        // of throwing, so the next one is still tried.
        if (std::filesystem::is_regular_file(c / "build.json", ec)) return c.lexically_normal();
        looked += (looked.empty() ? "" : ", ") + c.lexically_normal().string();
    }
    throw std::runtime_error("no assets found (looked in " + looked + "); use --assets DIR");
}

}  // namespace th

#pragma once
// Where the program's assets (build.json, scenes/, templates/, terrain/) are, found at run time: the
// folder given with --assets, else `assets/` next to the program (the build tree links it there), else
// `../share/timberhaul/assets` from the program's folder (an installed layout).

#include <filesystem>

namespace th {

// `given`: the --assets folder, used as it is; empty to look next to the program. Throws
// std::runtime_error naming the places it looked when none holds a build.json.
std::filesystem::path ResolveAssetDirectory(const std::filesystem::path& given);

}  // namespace th

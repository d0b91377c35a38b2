#pragma once
// Widget enumerations are written in scene files by name ("MiddleCenter", "Radial360"), or by number, and
// dumped by name.

#include <span>
#include <string>

#include "engine/core/TypeRegistry.h"

namespace th {

// The index of `j` among `names` (a name or a number in range); throws DataError listing the names.
int ReadEnumByName(const Json& j, std::span<const char* const> names);
Json EnumNameToJson(int value, std::span<const char* const> names);

}  // namespace th

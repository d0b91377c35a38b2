/*
 * Converts enumeration values between JSON and an index into a list of names.
 */
#include "engine/ui/UiEnum.h"

namespace th {

int ReadEnumByName(const Json& j, std::span<const char* const> names) {
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        // Compared as 64-bit before narrowing, so 4294967296 is refused instead of turning into 0.
        if (v >= 0 && v < static_cast<int64_t>(names.size())) return static_cast<int>(v);
    }
    if (j.is_string())
        for (size_t i = 0; i < names.size(); ++i)
            if (j.get<std::string>() == names[i]) return static_cast<int>(i);
    std::string all;
    for (const char* n : names) all += std::string(all.empty() ? "" : ", ") + n;
    // Unknown names, numbers out of range and other JSON kinds all end here.
    throw DataError("expected one of " + all + ", got " + j.dump());
}

Json EnumNameToJson(int value, std::span<const char* const> names) {
    if (value >= 0 && value < static_cast<int>(names.size())) return names[value];
    return value;
}

}  // namespace th

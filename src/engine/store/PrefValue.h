#pragma once
// One stored preference value and the key-to-value map the store keeps in memory. A key holds either a
// 32-bit integer or a string, never both: writing one kind replaces the other.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace th {

struct PrefValue {
    bool isInt = true;
    int32_t intValue = 0;
    std::string stringValue;  // empty while isInt

    bool operator==(const PrefValue&) const = default;
};

// Hashes the key's bytes, so a std::string_view finds a std::string key without building one (no allocation
// on the per-frame read and write paths). Keys are compared byte for byte: "GecisSayı" and "GecisSayi" differ.
struct PrefKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

using PrefMap = std::unordered_map<std::string, PrefValue, PrefKeyHash, std::equal_to<>>;

}  // namespace th

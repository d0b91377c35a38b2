#pragma once
// One stored preference value, the hash of a key and the plain key-to-value map used for batches of changes.
// A key holds either a 32-bit integer or a string, never both: writing one kind replaces the other.

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A fast hash of a key's bytes, inlined into the per-frame lookups: keys are short (mostly under 16 bytes),
// so it reads eight bytes at a time and ends with a full avalanche, which keeps the low bits that pick a slot
// well mixed. Every byte and the length count, so "GecisSayı" and "GecisSayi" hash apart like any other two
// keys. Not meant to resist crafted collisions: keys come from the game and its own save file.
inline uint64_t HashPrefKey(std::string_view key) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
    size_t left = key.size();
    uint64_t hash = 0x9e3779b97f4a7c15ull * (key.size() + 1);
    for (; left > 8; bytes += 8, left -= 8) {
        uint64_t word;
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * 0xff51afd7ed558ccdull;
        hash ^= hash >> 29;
    }
    uint64_t tail = 0;  // the last 1 to 8 bytes
    if (left >= 4) {
        uint32_t head, end;  // two loads that overlap when fewer than 8 bytes are left
        std::memcpy(&head, bytes, 4);
        std::memcpy(&end, bytes + left - 4, 4);
        tail = (static_cast<uint64_t>(head) << 32) | end;
    } else if (left > 0) {
        tail = (static_cast<uint64_t>(bytes[0]) << 16) | (static_cast<uint64_t>(bytes[left / 2]) << 8) |
               bytes[left - 1];
    }
    hash ^= tail;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return hash;
}

// Lets a std::string_view find a std::string key without building one. Keys compare byte for byte.
struct PrefKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return HashPrefKey(key); }
};

// Batches of changes on their way to the file; the per-frame map is PrefTable.
using PrefMap = std::unordered_map<std::string, PrefValue, PrefKeyHash, std::equal_to<>>;

}  // namespace th

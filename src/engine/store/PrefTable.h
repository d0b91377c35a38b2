#pragma once
// The store's in-memory key-to-value table, built for lookups every frame. std::unordered_map spends most of
// a lookup on dividing the hash by its bucket count and on chasing a node; here the capacity is a power of
// two (a mask picks the slot), slots sit in one array with their hash beside the key (a probe compares one
// integer before any bytes), and the table is never more than half full. Keys are never removed, so there are
// no tombstones. Lookups take a std::string_view and never allocate.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/PrefValue.h"

namespace th {

class PrefTable {
public:
    struct Slot {
        uint64_t hash = 0;
        bool used = false;
        std::string key;
        PrefValue value;
    };

    PrefTable();

    // The value under `key`, or null. Valid until the next Add.
    PrefValue* Find(std::string_view key) { return FindIn(slots_, key); }
    const PrefValue* Find(std::string_view key) const { return FindIn(slots_, key); }

    // Adds a key that is not in the table yet; returns its value, valid until the next Add.
    PrefValue& Add(std::string_view key, PrefValue value);

    size_t Size() const { return count_; }
    // Every used slot, in no particular order.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const Slot& slot : slots_)
            if (slot.used) visit(slot.key, slot.value);
    }

private:
    template <typename Slots>
    static auto FindIn(Slots& slots, std::string_view key) -> decltype(&slots[0].value) {
        const uint64_t hash = HashPrefKey(key);
        const size_t mask = slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            auto& slot = slots[i];
            if (!slot.used) return nullptr;  // at most half full: an empty slot always ends the probe
            if (slot.hash == hash && slot.key == key) return &slot.value;
        }
    }
    Slot& Place(uint64_t hash);
    void Grow();

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

}  // namespace th

/*
 * Adds keys to an open-addressing table: Place claims the first free slot at or after the one the
 * hash picks, and Grow places every entry again by its stored hash.
 */
#include "engine/store/PrefTable.h"

#include <utility>

namespace th {

namespace {
constexpr size_t kInitialSlots = 64;  // the game's keys fit without growing
}

PrefTable::PrefTable() : slots_(kInitialSlots) {}

PrefValue& PrefTable::Add(std::string_view key, PrefValue value) {
    // Growing comes before Place, whose probe needs a free slot: the 33rd key doubles 64 slots to
    // 128.
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = Place(HashPrefKey(key));
    slot.key.assign(key);
    slot.value = std::move(value);
    ++count_;
    return slot.value;
}

PrefTable::Slot& PrefTable::Place(uint64_t hash) {
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i].used = true;
    slots_[i].hash = hash;
    return slots_[i];
}

void PrefTable::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (Slot& slot : old) {
        if (!slot.used) continue;
        Slot& moved = Place(slot.hash);
        moved.key = std::move(slot.key);
        moved.value = std::move(slot.value);
    }
}

}  // namespace th

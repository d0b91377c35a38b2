#include "game/camera/CameraSpawnEvent.h"

#include <algorithm>

namespace th {

CameraSpawnEvent::CameraSpawnEvent() : list_(new List) {}

CameraSpawnEvent::~CameraSpawnEvent() {
    delete list_.load();
    FreeChain(retired_.load());
}

template <class Change>
bool CameraSpawnEvent::Swap(Change change) {
    {
        ReadGuard guard(*this);
        List* current = list_.load();
        for (;;) {
            std::unique_ptr<List> next = change(*current);
            if (!next) return false;
            // On failure `current` becomes the list another thread published (still guarded: it was
            // loaded while this thread counts as a reader), and the next list is built again from it.
            if (list_.compare_exchange_weak(current, next.get())) {
                next.release();
                Retire(current);
                break;
            }
        }
    }
    Reclaim();
    return true;
}

CameraSpawnEvent::ListenerId CameraSpawnEvent::Subscribe(Listener listener) {
    auto call = std::make_shared<const Listener>(std::move(listener));
    ListenerId id = 0;
    Swap([&](const List& current) {
        auto next = std::make_unique<List>();
        next->entries = current.entries;
        id = current.nextId;
        next->nextId = id + 1;
        next->entries.push_back({id, call});
        return next;
    });
    return id;
}

bool CameraSpawnEvent::Unsubscribe(ListenerId id) {
    return Swap([id](const List& current) -> std::unique_ptr<List> {
        auto found = std::find_if(current.entries.begin(), current.entries.end(),
                                  [id](const Entry& e) { return e.id == id; });
        if (found == current.entries.end()) return nullptr;
        auto next = std::make_unique<List>();
        next->nextId = current.nextId;
        next->entries.reserve(current.entries.size() - 1);
        for (const Entry& e : current.entries)
            if (e.id != id) next->entries.push_back(e);
        return next;
    });
}

void CameraSpawnEvent::Clear() {
    Swap([](const List& current) -> std::unique_ptr<List> {
        if (current.entries.empty()) return nullptr;
        auto next = std::make_unique<List>();
        next->nextId = current.nextId;
        return next;
    });
}

bool CameraSpawnEvent::HasListeners() const {
    ReadGuard guard(*this);
    return !list_.load()->entries.empty();
}

std::vector<CameraSpawnEvent::ListenerId> CameraSpawnEvent::Listeners() const {
    std::vector<ListenerId> ids;
    {
        ReadGuard guard(*this);
        const List* current = list_.load();
        ids.reserve(current->entries.size());
        for (const Entry& e : current->entries) ids.push_back(e.id);
    }
    Reclaim();
    return ids;
}

void CameraSpawnEvent::Invoke(Entity& rig) const {
    {
        // A listener may subscribe or unsubscribe while it runs; the list walked here stays alive.
        ReadGuard guard(*this);
        const List* current = list_.load();
        for (const Entry& e : current->entries)
            if (*e.call) (*e.call)(rig);
    }
    Reclaim();
}

void CameraSpawnEvent::Retire(List* list) const {
    list->nextRetired = retired_.load();
    while (!retired_.compare_exchange_weak(list->nextRetired, list)) {
    }
}

void CameraSpawnEvent::Reclaim() const {
    // Every list taken here was replaced before this point, so a thread that could still hold one
    // started reading before it, and is counted below until it is done.
    List* taken = retired_.exchange(nullptr);
    if (!taken) return;
    if (readers_.load() == 0) {
        FreeChain(taken);
        return;
    }
    List* tail = taken;
    while (tail->nextRetired) tail = tail->nextRetired;
    tail->nextRetired = retired_.load();
    while (!retired_.compare_exchange_weak(tail->nextRetired, taken)) {
    }
}

void CameraSpawnEvent::FreeChain(List* list) {
    while (list) {
        List* next = list->nextRetired;
        delete list;
        list = next;
    }
}

}  // namespace th

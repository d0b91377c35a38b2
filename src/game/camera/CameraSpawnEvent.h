#pragma once
// A process-wide "a camera rig was enabled" event. Listeners may subscribe and unsubscribe from any
// thread while the main thread fires the event. The listener list is immutable once published: every
// change builds a new list and swaps it in with a compare-and-swap loop, so a list is never seen
// half-updated and concurrent changes never overwrite each other. Firing walks whichever list was
// current when it started; a listener added or removed meanwhile takes effect from the next call.
//
// Replaced lists are freed only once no thread can still be reading them: every reader (firing,
// queries, and the changes themselves, which copy the current list) counts itself in `readers_` for
// the time it holds a list, and retired lists wait on a stack until a moment with no reader.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace th {

class Entity;

class CameraSpawnEvent {
public:
    // Called with the entity of the rig that was enabled.
    using Listener = std::function<void(Entity& QuorvCamera)>;
    // Names one subscription; never reused by the same event.
    using ListenerId = uint64_t;

    CameraSpawnEvent();
    // Must not run while another thread still uses the event (process exit, end of a test).
    ~CameraSpawnEvent();
    CameraSpawnEvent(const CameraSpawnEvent&) = delete;
    CameraSpawnEvent& operator=(const CameraSpawnEvent&) = delete;

    ListenerId Subscribe(Listener listener);
    // False when no subscription has that id (already removed, or never made).
    bool Unsubscribe(ListenerId id);
    // Drops every listener (fresh runs, tests).
    void Clear();

    bool HasListeners() const;
    // Ids of the current listeners, in subscription order.
    std::vector<ListenerId> Listeners() const;
    // Calls each listener of the current list, in subscription order.
    void Invoke(Entity& rig) const;

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<const Listener> call;
    };
    struct List {
        // The id the next subscription gets; carried from list to list so ids never repeat.
        ListenerId nextId = 1;
        std::vector<Entry> entries;
        // Link in the stack of replaced lists waiting to be freed.
        List* nextRetired = nullptr;
    };

    // Counts the calling thread as a reader for its lifetime, so the lists it loads stay alive.
    class ReadGuard {
    public:
        explicit ReadGuard(const CameraSpawnEvent& e) : event_(e) { event_.readers_.fetch_add(1); }
        ~ReadGuard() { event_.readers_.fetch_sub(1); }
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;

    private:
        const CameraSpawnEvent& event_;
    };

    // Builds the next list from the current one with `change` (nullptr: nothing to change) and swaps it
    // in; retries from the newer list when another thread swapped first. True when a list was swapped.
    template <class Change>
    bool Swap(Change change);
    void Retire(List* list) const;
    // Frees the retired lists if no thread is reading; otherwise leaves them for a later call.
    void Reclaim() const;
    static void FreeChain(List* list);

    std::atomic<List*> list_;
    mutable std::atomic<int> readers_{0};
    mutable std::atomic<List*> retired_{nullptr};
};

}  // namespace th

#pragma once
// PrefStore: the game's persistent key-value store of 32-bit integers and strings.
//
// Every read and write happens on the main thread against an in-memory map, so they are cheap enough to call
// every frame: a read, and a write of the value a key already holds, cost one hash lookup with no allocation.
// A write that changes a value also hands the change to a writer thread, which commits changes to the SQLite
// file in batches (about a quarter of a second after the first uncommitted change, so at least once a second
// while anything is waiting). Save() commits at once. As an engine system the store commits before a
// scene ends (a load replaces it) and when the engine shuts down; the app commits it on pause and focus
// loss; the destructor commits whatever is left. A crash or kill -9 never corrupts the file and loses
// at most the changes of the last second. A damaged file is reported at error level and set aside under a
// timestamped name; the game then starts from a fresh store.
//
// Not thread-safe: call every member from the main thread (the writer thread is internal).

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/SystemRegistry.h"
#include "engine/store/PrefTable.h"
#include "engine/store/PrefValue.h"

namespace th {

class Engine;
class Log;
class PrefDatabase;

class PrefStore : public EngineSystem {
public:
    // The engine's store (installed by the app); throws std::logic_error when there is none.
    static PrefStore& Of(const Engine& engine);

    // Opens or creates the SQLite file at `file` ("prefs.sqlite" in the data directory by convention) and
    // loads every value. An empty path keeps the store in memory only (tests). `log` must outlive the store.
    PrefStore(std::filesystem::path file, Log& log);
    // Commits anything not yet committed and stops the writer thread.
    ~PrefStore() override;
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // 0 when the key is absent or holds a string.
    int32_t GetInt(std::string_view key) const;
    // "" when the key is absent or holds an integer.
    std::string GetString(std::string_view key) const;
    // A key holds one value: writing an integer replaces a string under the same key, and the other way
    // round.
    void SetInt(std::string_view key, int32_t value);
    void SetString(std::string_view key, std::string_view value);
    // For tests and dumps only; the game never asks whether a key exists.
    bool HasKey(std::string_view key) const;

    // Commits every change made so far before returning (blocks on the disk; never call it every frame).
    // A failed commit is logged and the changes stay queued for the writer thread to retry.
    void Save();

    // Every key with its value, sorted by key (bytewise), for the scenario runner's dumps.
    struct Entry {
        std::string key;
        bool isInt;
        int32_t intValue;
        std::string stringValue;
    };
    std::vector<Entry> Snapshot() const;

    // Engine hooks: a scene that ends and the engine's shutdown commit the store.
    void OnSceneUnloading(Scene& scene) override;
    void OnQuit() override;

    // True while some change has not been committed yet (tests).
    bool IsDirty() const;
    // False when the store could not use its file and keeps values in memory only (the log says why).
    bool IsPersistent() const { return database_ != nullptr; }

private:
    void QueueChange(std::string_view key, const PrefValue& value);
    bool CommitPending();
    void WriterLoop();

    Log& log_;
    std::filesystem::path file_;
    PrefTable values_;  // main thread only

    // Lock order: commitMutex_ before mutex_. mutex_ is held only to move entries in and out of pending_,
    // never across SQLite calls, so the main thread never waits for the disk outside Save().
    std::mutex commitMutex_;                  // serialises commits, so batches reach the file in order
    std::unique_ptr<PrefDatabase> database_;  // used under commitMutex_ (and before/after the writer runs)
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    PrefMap pending_;        // changed values waiting for a commit, latest value per key
    bool inFlight_ = false;  // a batch taken from pending_ is being committed
    bool failing_ = false;   // the last commit failed: retry less eagerly, and log only once
    bool stop_ = false;
    std::thread writer_;
};

}  // namespace th

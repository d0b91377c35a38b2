#pragma once
// PrefStore: the game's persistent key-value store of 32-bit integers and strings.
//
// Every read and write happens on the main thread against an in-memory map, so they are cheap enough to call
// every frame: a read, and a write of the value a key already holds, cost one hash lookup with no allocation.
// A write that changes a value also hands the change to a writer thread, which commits changes to the SQLite
// file in batches (about a quarter of a second after the first uncommitted change, so at least once a second
// while anything is waiting). Save() asks for a commit at once. As an engine system the store asks for one
// before a scene ends (a load replaces it), the app on pause and focus loss; the engine's shutdown waits for
// the last commit, for one second at most. A crash or kill -9 never corrupts the file and loses at most the
// changes of the last second.
//
// The main thread never waits for the disk or for another program's lock: only opening the file at the
// start (briefly) and quitting (one second at most) do. When changes cannot reach the file (a read-only
// folder or file, a full disk, another program holding the file's lock, a side file that cannot be opened)
// the store loads what the file holds, says so once in the log and through Status(), keeps every change in
// memory, and keeps trying in the background: changes reach the file as soon as it can be written again. A
// damaged file is reported at error level and set aside under a timestamped name; the game then starts from
// a fresh store. One store per file: the app keeps a second copy of the game off the data folder
// (DataFolderLock).
//
// Not thread-safe: call every member from the main thread (the writer thread is internal).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/SystemRegistry.h"
#include "engine/store/PrefTable.h"
#include "engine/store/PrefValue.h"
#include "engine/store/StoreFault.h"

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

    // Asks the writer thread to commit every change made so far now, and returns at once.
    void Save();
    // Save(), then waits until every change made so far is committed or `limit` has passed. True when
    // nothing is left uncommitted. The app's shutdown uses it; tests use it to look at the file.
    bool Flush(std::chrono::milliseconds limit);

    // Every key with its value, sorted by key (bytewise), for the scenario runner's dumps.
    struct Entry {
        std::string key;
        bool isInt;
        int32_t intValue;
        std::string stringValue;
    };
    std::vector<Entry> Snapshot() const;

    // Engine hooks: a scene that ends asks for a commit; the engine's shutdown waits for it (at most
    // kQuitWait, the same budget for this and the destructor together).
    void OnSceneUnloading(Scene& scene) override;
    void OnQuit() override;
    static constexpr std::chrono::milliseconds kQuitWait{1000};

    // True while some change has not been committed yet (tests).
    bool IsDirty() const;
    // True while changes reach the file (always for a store in memory).
    bool IsPersistent() const { return Status().saving; }

    // Whether changes reach the file. When they stop, `stops` goes up by one, so that a notice can tell a
    // new stop from one it has shown; `fault` says why (StoreFaultWords has words for the player). The log
    // has the details, once per stop.
    struct SaveStatus {
        bool saving = true;
        StoreFault fault = StoreFault::None;
        uint64_t stops = 0;
    };
    SaveStatus Status() const;

private:
    void QueueChange(std::string_view key, const PrefValue& value);
    // Writer thread only: commits what is pending, or puts it back when that fails.
    void CommitPending();
    void WriterLoop();
    // The moment the shutdown stops waiting: set by the first of OnQuit and the destructor.
    std::chrono::steady_clock::time_point QuitDeadline();

    Log& log_;
    std::filesystem::path file_;
    PrefTable values_;                                                   // main thread only
    std::unique_ptr<PrefDatabase> database_;                             // the writer thread's once it runs
    std::optional<std::chrono::steady_clock::time_point> quitDeadline_;  // main thread only

    // mutex_ is held only to move entries in and out of pending_ and to read or change the status, never
    // across SQLite calls, so the main thread never waits for the disk.
    mutable std::mutex mutex_;
    std::condition_variable wake_;       // the writer waits on it
    std::condition_variable committed_;  // Flush waits on it
    PrefMap pending_;                    // changed values waiting for a commit, latest value per key
    std::chrono::steady_clock::time_point firstPending_;  // when the oldest of them was changed
    bool inFlight_ = false;                               // a batch taken from pending_ is being committed
    bool saveNow_ = false;                                // Save() asked for a commit without the usual delay
    bool stop_ = false;
    uint64_t attempts_ = 0;  // commits tried so far, for Flush to see one end after its request
    SaveStatus status_;
    std::string faultReason_;  // the log's words for status_.fault
    std::thread writer_;
};

}  // namespace th

#include "engine/store/PrefStore.h"

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/PrefDatabase.h"

namespace th {

namespace {

// How long the writer lets changes gather before committing them: long enough that a burst of writes (a
// purchase, a finished run) goes into one transaction, short enough that, with the commit's own fsync, a
// change is on disk well within the one second a crash may lose.
constexpr auto kCommitDelay = std::chrono::milliseconds(250);
// While changes do not reach the file (read-only, disk full, locked) the writer tries again at this pace.
constexpr auto kRetryDelay = std::chrono::seconds(1);

}  // namespace

PrefStore::PrefStore(std::filesystem::path file, Log& log)
    : log_(log), file_(std::move(file)), database_(std::make_unique<PrefDatabase>(log)) {
    PrefMap loaded;
    const PrefDatabase::Opened opened = database_->Open(file_, loaded);  // logs what it could not do
    if (!opened.writable) {
        status_.saving = false;
        status_.fault = opened.fault;
        status_.stops = 1;
        faultReason_ = opened.reason;
    }
    for (auto& [key, value] : loaded) values_.Add(key, std::move(value));
    writer_ = std::thread([this] { WriterLoop(); });
}

PrefStore& PrefStore::Of(const Engine& engine) {
    return engine.systems().Get<PrefStore>();
}

void PrefStore::OnSceneUnloading(Scene&) {
    Save();
}

void PrefStore::OnQuit() {
    const auto deadline = QuitDeadline();
    Flush(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
}

std::chrono::steady_clock::time_point PrefStore::QuitDeadline() {
    if (!quitDeadline_) {
        quitDeadline_ = std::chrono::steady_clock::now() + kQuitWait;
        // A commit waiting for another program's lock gives up then, so that the writer can be joined.
        database_->GiveUpLockWaitsAt(*quitDeadline_);
    }
    return *quitDeadline_;
}

PrefStore::~PrefStore() {
    QuitDeadline();
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    writer_.join();  // after one last commit, within the quit deadline
    std::lock_guard lock(mutex_);
    if (!pending_.empty())
        log_.Error("PrefStore: " + std::to_string(pending_.size()) + " changed value" +
                   (pending_.size() == 1 ? "" : "s") + " could not be saved to '" + file_.string() + "' (" +
                   faultReason_ + ") and are lost");
}

int32_t PrefStore::GetInt(std::string_view key) const {
    const PrefValue* stored = values_.Find(key);
    return stored != nullptr && stored->isInt ? stored->intValue : 0;
}

std::string PrefStore::GetString(std::string_view key) const {
    const PrefValue* stored = values_.Find(key);
    return stored != nullptr && !stored->isInt ? stored->stringValue : std::string();
}

bool PrefStore::HasKey(std::string_view key) const {
    return values_.Find(key) != nullptr;
}

void PrefStore::SetInt(std::string_view key, int32_t value) {
    PrefValue* stored = values_.Find(key);
    if (stored == nullptr) {
        stored = &values_.Add(key, PrefValue{true, value, {}});
    } else {
        if (stored->isInt && stored->intValue == value) return;
        stored->isInt = true;
        stored->intValue = value;
        stored->stringValue.clear();
    }
    QueueChange(key, *stored);
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    PrefValue* stored = values_.Find(key);
    if (stored == nullptr) {
        stored = &values_.Add(key, PrefValue{false, 0, std::string(value)});
    } else {
        if (!stored->isInt && stored->stringValue == value) return;
        stored->isInt = false;
        stored->intValue = 0;
        stored->stringValue.assign(value);
    }
    QueueChange(key, *stored);
}

void PrefStore::QueueChange(std::string_view key, const PrefValue& value) {
    bool wasIdle;
    {
        std::lock_guard lock(mutex_);
        wasIdle = pending_.empty();
        if (wasIdle) firstPending_ = std::chrono::steady_clock::now();
        auto it = pending_.find(key);
        if (it != pending_.end())
            it->second = value;
        else
            pending_.emplace(std::string(key), value);
    }
    if (wasIdle) wake_.notify_one();
}

void PrefStore::Save() {
    {
        std::lock_guard lock(mutex_);
        saveNow_ = true;
    }
    wake_.notify_one();
}

bool PrefStore::Flush(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(mutex_);
    saveNow_ = true;
    wake_.notify_one();
    // A batch in flight may have been taken before the latest changes: wait for an attempt begun after now.
    const uint64_t enough = attempts_ + (inFlight_ ? 2 : 1);
    committed_.wait_until(lock, deadline,
                          [&] { return (pending_.empty() && !inFlight_) || attempts_ >= enough; });
    return pending_.empty() && !inFlight_;
}

bool PrefStore::IsDirty() const {
    std::lock_guard lock(mutex_);
    return !pending_.empty() || inFlight_;
}

PrefStore::SaveStatus PrefStore::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::vector<PrefStore::Entry> PrefStore::Snapshot() const {
    std::vector<Entry> entries;
    entries.reserve(values_.Size());
    values_.ForEach([&](const std::string& key, const PrefValue& value) {
        entries.push_back({key, value.isInt, value.intValue, value.stringValue});
    });
    // std::string compares as unsigned bytes, so UTF-8 keys sort by code point, the same on every machine.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

void PrefStore::CommitPending() {
    PrefMap batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
        inFlight_ = !batch.empty();
    }
    if (batch.empty()) return;

    StoreFault fault = StoreFault::None;
    std::string error;
    const bool ok = database_->Write(batch, fault, error);
    bool stopped = false, resumed = false;
    {
        std::lock_guard lock(mutex_);
        // Nothing of a failed batch is in the file: put it back, except keys changed again meanwhile, whose
        // newer value is already queued.
        if (!ok) pending_.merge(batch);
        inFlight_ = false;
        ++attempts_;
        if (ok && !status_.saving) {
            status_.saving = true;
            status_.fault = StoreFault::None;
            faultReason_.clear();
            resumed = true;
        } else if (!ok) {
            stopped = status_.saving;
            if (stopped) ++status_.stops;
            status_.saving = false;
            status_.fault = fault;
            faultReason_ = error;
        }
    }
    committed_.notify_all();
    if (stopped)
        log_.Error("PrefStore: could not save preferences to '" + file_.string() + "' (" + error +
                   "); the values stay in memory and saving is retried every second");
    if (resumed) log_.Info("PrefStore: saving preferences to '" + file_.string() + "' works again");
}

void PrefStore::WriterLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || saveNow_ || !pending_.empty(); });
        if (stop_) break;
        if (!saveNow_) {
            // The delay counts from the oldest change waiting, so that changes arriving during a commit are
            // not held back a full delay more.
            const auto deadline = status_.saving ? firstPending_ + kCommitDelay
                                                 : std::chrono::steady_clock::now() + kRetryDelay;
            if (wake_.wait_until(lock, deadline, [this] { return stop_ || saveNow_; }) && stop_) break;
        }
        saveNow_ = false;
        if (pending_.empty()) {
            committed_.notify_all();
            continue;
        }
        lock.unlock();
        CommitPending();
        lock.lock();
    }
    lock.unlock();
    CommitPending();    // what is left, within the quit deadline
    database_.reset();  // closing checkpoints the log: disk work, kept off the main thread too
}

}  // namespace th

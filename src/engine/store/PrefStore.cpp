#include "engine/store/PrefStore.h"

#include <algorithm>
#include <chrono>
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
// After a failed commit (disk full, file locked) the writer retries at this pace.
constexpr auto kRetryDelay = std::chrono::seconds(1);

}  // namespace

PrefStore::PrefStore(std::filesystem::path file, Log& log)
    : log_(log), file_(std::move(file)), database_(std::make_unique<PrefDatabase>(log)) {
    PrefMap loaded;
    if (!database_->Open(file_, loaded)) database_.reset();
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
    Save();
}

PrefStore::~PrefStore() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    writer_.join();
    CommitPending();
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
        auto it = pending_.find(key);
        if (it != pending_.end())
            it->second = value;
        else
            pending_.emplace(std::string(key), value);
    }
    if (wasIdle) wake_.notify_one();
}

void PrefStore::Save() {
    CommitPending();
}

bool PrefStore::IsDirty() const {
    std::lock_guard lock(mutex_);
    return !pending_.empty() || inFlight_;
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

bool PrefStore::CommitPending() {
    std::lock_guard commitLock(commitMutex_);
    PrefMap batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
        inFlight_ = !batch.empty();
    }
    if (batch.empty()) return true;

    std::string error;
    // A store without a usable file has already said so once; its changes simply live in memory.
    const bool ok = database_ == nullptr || database_->Write(batch, error);
    bool wasFailing;
    {
        std::lock_guard lock(mutex_);
        // Nothing of a failed batch is in the file: put it back, except keys changed again meanwhile, whose
        // newer value is already queued.
        if (!ok) pending_.merge(batch);
        inFlight_ = false;
        wasFailing = failing_;
        failing_ = !ok;
    }
    if (!ok && !wasFailing)
        log_.Error("PrefStore: could not save preferences to '" + file_.string() + "' (" + error +
                   "); the values stay in memory and saving is retried every second");
    if (ok && wasFailing) log_.Info("PrefStore: saving preferences to '" + file_.string() + "' works again");
    return ok;
}

void PrefStore::WriterLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        if (stop_) return;  // the destructor commits what is left
        const auto deadline = std::chrono::steady_clock::now() + (failing_ ? kRetryDelay : kCommitDelay);
        if (wake_.wait_until(lock, deadline, [this] { return stop_; })) return;
        lock.unlock();
        CommitPending();
        lock.lock();
    }
}

}  // namespace th

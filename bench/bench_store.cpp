// PrefStore's per-frame costs against a plain std::unordered_map<std::string, int>, plus the cost of a
// synchronous Save() and of opening a file. Prints the read and unchanged-write ratios at the end (goal: at
// most 1.5 times the map's find).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

namespace {

// The keys the game reads and writes every frame or on every button, Turkish letters included.
const std::vector<std::string> kGameKeys = {
    "Dolar",         "MissionIndexNum", "SelectedCarNum", "OwnTruckNum", "howMayBuying", "ActiveCarNum",
    "isGiftGiven",   "isCompCreated",   "QualityIndex",   "Sound",       "GecisSayı",    "Instagramalındı",
    "Youtubealındı", "Facebookalındı",  "MAN TGX",        "Scania R730",
};

// The game's keys, then truck names up to `count` (a garage full of trucks, each with an ownership key).
// libstdc++ scans an unordered_map of up to 20 std::string keys linearly instead of hashing, so both sizes
// are measured.
std::vector<std::string> Keys(int64_t count) {
    std::vector<std::string> keys(kGameKeys.begin(), kGameKeys.end());
    for (int64_t i = 0; static_cast<int64_t>(keys.size()) < count; ++i)
        keys.push_back("Kamyon " + std::to_string(i));
    keys.resize(static_cast<size_t>(count));
    return keys;
}

std::filesystem::path ScratchFile(const char* name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("timberhaul-bench-store-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

void BM_UnorderedMapFind(benchmark::State& state) {
    const auto kKeys = Keys(state.range(0));
    std::unordered_map<std::string, int> map;
    for (size_t i = 0; i < kKeys.size(); ++i) map[kKeys[i]] = static_cast<int>(i);
    for (auto _ : state)
        for (const auto& key : kKeys) {
            auto it = map.find(key);
            benchmark::DoNotOptimize(it->second);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kKeys.size()));
}
BENCHMARK(BM_UnorderedMapFind)->Arg(16)->Arg(64);

void BM_PrefStoreGetInt(benchmark::State& state) {
    const auto kKeys = Keys(state.range(0));
    th::Log log(false);
    th::PrefStore store("", log);
    for (size_t i = 0; i < kKeys.size(); ++i) store.SetInt(kKeys[i], static_cast<int32_t>(i));
    store.Save();
    for (auto _ : state)
        for (const auto& key : kKeys) benchmark::DoNotOptimize(store.GetInt(key));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kKeys.size()));
}
BENCHMARK(BM_PrefStoreGetInt)->Arg(16)->Arg(64);

void BM_PrefStoreSetIntUnchanged(benchmark::State& state) {
    const auto kKeys = Keys(state.range(0));
    th::Log log(false);
    th::PrefStore store("", log);
    for (size_t i = 0; i < kKeys.size(); ++i) store.SetInt(kKeys[i], static_cast<int32_t>(i));
    store.Save();
    for (auto _ : state)
        for (size_t i = 0; i < kKeys.size(); ++i) store.SetInt(kKeys[i], static_cast<int32_t>(i));
    if (store.IsDirty()) state.SkipWithError("an unchanged write left something to commit");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kKeys.size()));
}
BENCHMARK(BM_PrefStoreSetIntUnchanged)->Arg(16)->Arg(64);

void BM_PrefStoreGetString(benchmark::State& state) {
    const auto kKeys = Keys(state.range(0));
    th::Log log(false);
    th::PrefStore store("", log);
    for (const auto& key : kKeys) store.SetString(key, "Buttons");
    for (auto _ : state)
        for (const auto& key : kKeys) benchmark::DoNotOptimize(store.GetString(key));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kKeys.size()));
}
BENCHMARK(BM_PrefStoreGetString)->Arg(16)->Arg(64);

void BM_PrefStoreSetStringUnchanged(benchmark::State& state) {
    const auto kKeys = Keys(state.range(0));
    th::Log log(false);
    th::PrefStore store("", log);
    for (const auto& key : kKeys) store.SetString(key, "Buttons");
    store.Save();
    for (auto _ : state)
        for (const auto& key : kKeys) store.SetString(key, "Buttons");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kKeys.size()));
}
BENCHMARK(BM_PrefStoreSetStringUnchanged)->Arg(16)->Arg(64);

// A write that changes the value also queues it for the writer thread (a lock and a copy).
void BM_PrefStoreSetIntChanged(benchmark::State& state) {
    const auto kKeys = Keys(state.range(0));
    th::Log log(false);
    th::PrefStore store("", log);
    int32_t value = 0;
    for (auto _ : state) {
        ++value;
        for (const auto& key : kKeys) store.SetInt(key, value);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kKeys.size()));
}
BENCHMARK(BM_PrefStoreSetIntChanged)->Arg(16)->Arg(64);

// What a scene load or pause pays: one changed value committed to a real file, fsync included.
void BM_PrefStoreSaveOneChange(benchmark::State& state) {
    th::Log log(false);
    const auto file = ScratchFile("save.sqlite");
    {
        th::PrefStore store(file, log);
        int32_t value = 0;
        for (auto _ : state) {
            store.SetInt("Dolar", ++value);
            store.Save();
        }
    }
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_PrefStoreSaveOneChange)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Opening at launch: a file of 200 keys, checked and read.
void BM_PrefStoreOpen(benchmark::State& state) {
    th::Log log(false);
    const auto file = ScratchFile("open.sqlite");
    {
        th::PrefStore store(file, log);
        for (int i = 0; i < 200; ++i)
            store.SetString("Kamyon " + std::to_string(i), "Kamyon " + std::to_string(i));
    }
    for (auto _ : state) {
        th::PrefStore store(file, log);
        benchmark::DoNotOptimize(store.GetInt("Dolar"));
    }
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_PrefStoreOpen)->UseRealTime()->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                realTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> realTimes;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& times = reporter.realTimes;
    for (const char* keys : {"/16", "/64"}) {
        auto base = times.find(std::string("BM_UnorderedMapFind") + keys);
        if (base == times.end() || base->second <= 0) continue;
        for (const char* name : {"BM_PrefStoreGetInt", "BM_PrefStoreSetIntUnchanged", "BM_PrefStoreGetString",
                                 "BM_PrefStoreSetStringUnchanged"}) {
            auto it = times.find(name + std::string(keys));
            if (it != times.end())
                std::printf("%s%s / BM_UnorderedMapFind%s = %.2f%s\n", name, keys, keys,
                            it->second / base->second,
                            std::string(name).find("String") == std::string::npos ? " (goal <= 1.5)" : "");
        }
    }
    benchmark::Shutdown();
    return 0;
}

// The store when its file cannot be written, each fault made for real: a read-only mount, an immutable file
// or folder, side files of another user or in the shape of a folder, a file system that fills up, another
// process holding the write lock. The file must never be taken for damaged, the values in it are loaded,
// changes stay in memory and reach the file once it can be written again.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "StoreTestSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

namespace th {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits are generous: these are not speed checks, and CI runs them next to other builds.
constexpr auto kPatience = 30s;

std::filesystem::path WithSuffix(std::filesystem::path path, const char* suffix) {
    path += suffix;
    return path;
}

struct ChildStatus {
    int saving = -1;
    int fault = -1;
    unsigned long long stops = 0;
    int dirty = -1;
};

// A "prefstore_child serve" with its setup done, or the reason this machine cannot give that setup.
struct Server {
    std::unique_ptr<test::ChildProcess> child;
    std::string skip;

    explicit Server(const std::vector<std::string>& options) {
        std::vector<std::string> args = {PREFSTORE_CHILD, "serve"};
        args.insert(args.end(), options.begin(), options.end());
        child = std::make_unique<test::ChildProcess>(args);
        const auto first = child->ReadLine(60s);
        if (!first || first->rfind("skip ", 0) == 0) {
            skip = first ? first->substr(5) : "the child printed nothing";
            return;
        }
        EXPECT_EQ(*first, "ready");
    }
    std::vector<std::string> Ask(const std::string& command) { return child->Ask(command); }
    ChildStatus Status() {
        const auto lines = Ask("status");
        ChildStatus status;
        if (lines.size() == 1)
            std::sscanf(lines[0].c_str(), "saving %d fault %d stops %llu dirty %d", &status.saving,
                        &status.fault, &status.stops, &status.dirty);
        return status;
    }
    // The integer and the string under `key` as the child's store reads them.
    std::string Get(const std::string& key) {
        const auto lines = Ask("get " + key);
        return lines.empty() ? "" : lines[0];
    }
    std::vector<std::string> Log() { return Ask("log"); }
    // Closes the child's store; how long that took, in milliseconds.
    long long Close() {
        const auto lines = Ask("close");
        long long ms = -1;
        if (lines.size() == 1) std::sscanf(lines[0].c_str(), "closed %lld", &ms);
        return ms;
    }
};

int Fault(StoreFault fault) {
    return static_cast<int>(fault);
}

size_t CountContaining(const std::vector<std::string>& lines, const std::string& words) {
    size_t count = 0;
    for (const auto& line : lines)
        if (line.find(words) != std::string::npos) ++count;
    return count;
}

// Every file of `dir` with its bytes: what a run that must not write anything must leave as it found.
std::map<std::string, std::string> Contents(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? test::ReadBytes(entry.path()) : std::string("(not a file)");
    return files;
}

// Everything that was there is there unchanged; SQLite may have added an empty index or log beside it.
void ExpectLeftAsFound(const std::map<std::string, std::string>& before, const std::filesystem::path& dir) {
    const auto after = Contents(dir);
    for (const auto& [name, bytes] : before) {
        auto it = after.find(name);
        ASSERT_NE(it, after.end()) << name << " is gone";
        EXPECT_TRUE(it->second == bytes) << name << " was changed";
    }
    for (const auto& [name, bytes] : after) {
        if (!before.contains(name)) {
            EXPECT_TRUE(name.ends_with("-shm") || name.ends_with("-wal")) << "new file " << name;
        }
    }
}

// A store with a few values, closed cleanly: the main file holds everything.
void Seed(const std::filesystem::path& file) {
    Log log(false);
    PrefStore store(file, log);
    store.SetInt("Dolar", 7000);
    store.SetString("CompanyName", "Kuzey Nakliyat");
    store.SetString("Volvo FH", "Volvo FH");
}

// A store left as a crash leaves it: a writer killed with SIGKILL, its write-ahead log and index beside
// the file. Returns the counter a normal open then reads.
int32_t SeedByCrash(const std::filesystem::path& file) {
    Seed(file);
    {
        test::ChildProcess writer({PREFSTORE_CHILD, "write", file.string()});
        EXPECT_TRUE(writer.ReadLine(60s));
        // A few commits into the log, far from a checkpoint. Counted, not timed: a commit waits for its
        // fsync, which a disk busy with other builds can hold up for longer than the writer's own delay.
        // Reading beside the writer checkpoints nothing, as long as the writer keeps the file open.
        int32_t first = 0, seen = 0;
        const auto giveUp = Clock::now() + kPatience;
        while (Clock::now() < giveUp) {
            const auto rows = test::ReadRawRows(file);
            if (const auto it = rows.find("Sayaç"); it != rows.end()) {
                seen = std::stoi(it->second.text);
                if (first == 0) first = seen;
            }
            if (first != 0 && seen > first) break;  // a second commit: the log holds more than one
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_GT(seen, first) << "the writer committed " << (first == 0 ? "nothing" : "once") << " in "
                               << kPatience.count() << " s";
        writer.Kill(SIGKILL);
        writer.Wait();
    }
    EXPECT_TRUE(std::filesystem::exists(WithSuffix(file, "-wal")));
    // Read a copy: the last connection to close would fold the log into the file and remove it.
    test::ScratchDir copy;
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::copy_file(WithSuffix(file, suffix),
                                   WithSuffix(copy.Path() / "prefs.sqlite", suffix));
    return std::stoi(test::ReadRawRows(copy.Path() / "prefs.sqlite").at("Sayaç").text);
}

// What every fault below must leave: the values loaded, the store not saving for the expected reason said
// once, changes kept in memory, nothing set aside, and at the end one line about what was lost.
void ExpectLoadedButNotSaving(Server& server, const std::filesystem::path& file, StoreFault fault) {
    const ChildStatus status = server.Status();
    EXPECT_EQ(status.saving, 0);
    EXPECT_EQ(status.fault, Fault(fault)) << StoreFaultWords(fault);
    EXPECT_EQ(status.stops, 1u);
    EXPECT_EQ(server.Get("Dolar"), "7000\t");
    EXPECT_EQ(server.Get("CompanyName"), "0\tKuzey Nakliyat");
    server.Ask("set Dolar 7500");
    server.Ask("save");
    EXPECT_EQ(server.Ask("flush 3000"), std::vector<std::string>{"flushed 0"});
    EXPECT_EQ(server.Get("Dolar"), "7500\t");
    const auto lines = server.Log();
    ASSERT_EQ(CountContaining(lines, "error\t"), 1u) << "said once, not on every retry: " << lines.size();
    EXPECT_EQ(CountContaining(lines, "cannot save preferences to '" + file.string() + "'"), 1u) << lines[0];
    EXPECT_EQ(CountContaining(lines, "damaged"), 0u) << lines[0];
    EXPECT_GE(server.Close(), 0);
    const auto closing = server.Log();
    EXPECT_EQ(CountContaining(closing, "could not be saved"), 1u);
    EXPECT_TRUE(test::DamagedCopies(file.parent_path(), file.filename().string()).empty());
}

class PrefStoreFaultTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
    std::filesystem::path file = dir.Path() / "prefs.sqlite";
};

TEST_F(PrefStoreFaultTest, AReadOnlyMountIsReadAndLeftAsItIs) {
    Seed(file);
    const auto before = Contents(dir.Path());
    Server server({"--read-only-mount", dir.Path().string()});
    if (!server.skip.empty()) GTEST_SKIP() << "this machine gives no read-only mount: " << server.skip;
    server.Ask("open " + file.string());
    ExpectLoadedButNotSaving(server, file, StoreFault::ReadOnly);
    ExpectLeftAsFound(before, dir.Path());
}

// The newest changes of a crashed run are in its write-ahead log: a read-only run must read them too.
TEST_F(PrefStoreFaultTest, AReadOnlyMountAfterACrashIsReadWithItsLog) {
    const int32_t counter = SeedByCrash(file);
    const auto before = Contents(dir.Path());
    Server server({"--read-only-mount", dir.Path().string()});
    if (!server.skip.empty()) GTEST_SKIP() << "this machine gives no read-only mount: " << server.skip;
    server.Ask("open " + file.string());
    EXPECT_EQ(server.Get("Sayaç"), std::to_string(counter) + "\t");
    ExpectLoadedButNotSaving(server, file, StoreFault::ReadOnly);
    ExpectLeftAsFound(before, dir.Path());
}

TEST_F(PrefStoreFaultTest, AnUnwritableFolderOrFileIsReadAndLeftAsItIs) {
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "file");
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        Seed(file);
        const auto locked = folder ? dir.Path() : file;
        std::string why;
        if (!test::SetUnwritable(locked, true, why)) GTEST_SKIP() << why;
        const auto before = Contents(dir.Path());
        {
            Server server({});
            server.Ask("open " + file.string());
            ExpectLoadedButNotSaving(server, file, StoreFault::ReadOnly);
        }
        ExpectLeftAsFound(before, dir.Path());
        EXPECT_TRUE(test::SetUnwritable(locked, false, why)) << why;
    }
}

// The player fixes the folder while the game runs: what was kept in memory reaches the file.
TEST_F(PrefStoreFaultTest, ChangesReachTheFileOnceItCanBeWrittenAgain) {
    Seed(file);
    std::string why;
    if (!test::SetUnwritable(file, true, why)) GTEST_SKIP() << why;
    Log log(false);
    PrefStore store(file, log);
    EXPECT_FALSE(store.Status().saving);
    EXPECT_EQ(store.GetInt("Dolar"), 7000);
    store.SetInt("Dolar", 9000);
    store.SetString("DriverName", "Ayşe");
    ASSERT_TRUE(test::SetUnwritable(file, false, why)) << why;
    const auto giveUp = Clock::now() + kPatience;
    while ((store.IsDirty() || !store.Status().saving) && Clock::now() < giveUp)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(store.Status().saving);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(log.Contains("works again"));
    const auto rows = test::ReadRawRows(file);
    EXPECT_EQ(rows.at("Dolar"), (test::RawValue{"integer", "9000"}));
    EXPECT_EQ(rows.at("DriverName"), (test::RawValue{"text", "Ayşe"}));
    EXPECT_EQ(rows.at("CompanyName"), (test::RawValue{"text", "Kuzey Nakliyat"}));
}

// A "-wal" or "-shm" that cannot be opened says nothing against the file beside it.
struct SideFileCase {
    const char* name;
    bool crash;        // a killed writer left its log and index, or a clean exit left none
    bool asOtherUser;  // the store runs as another user than the one who left the side files
    bool walIsFolder;  // a folder stands where the write-ahead log would be
    int sideMode;      // permission bits of the side files left by the crash
};

void PrintTo(const SideFileCase& row, std::ostream* out) {
    *out << row.name;
}

class PrefStoreSideFileTest : public PrefStoreFaultTest,
                              public ::testing::WithParamInterface<SideFileCase> {};

TEST_P(PrefStoreSideFileTest, TheFileIsReadAndLeftAsItIs) {
    const SideFileCase& row = GetParam();
    if (row.asOtherUser && geteuid() != 0) GTEST_SKIP() << "only root can leave files of another user";
    int32_t counter = 0;
    if (row.crash)
        counter = SeedByCrash(file);
    else
        Seed(file);
    if (row.walIsFolder) std::filesystem::create_directory(WithSuffix(file, "-wal"));
    std::vector<std::string> options;
    if (row.asOtherUser) {
        // The player's folder and file; the side files stay root's, as a run under sudo leaves them.
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(chown(dir.Path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
        for (const char* suffix : {"-wal", "-shm"})
            ASSERT_EQ(chmod(WithSuffix(file, suffix).c_str(), static_cast<mode_t>(row.sideMode)), 0);
        options = {"--as-user", std::to_string(kNobody)};
    }
    const auto before = Contents(dir.Path());
    Server server(options);
    if (!server.skip.empty()) GTEST_SKIP() << server.skip;
    server.Ask("open " + file.string());
    if (row.crash) {
        // A log it can read is read; one it cannot leaves the main file's older state, never a damaged one.
        const std::string got = server.Get("Sayaç");
        const int32_t seen = std::stoi(got.substr(0, got.find('\t')));
        if (row.sideMode & 0004)
            EXPECT_EQ(seen, counter);
        else
            EXPECT_LE(seen, counter);
    }
    ExpectLoadedButNotSaving(server, file, StoreFault::SideFile);
    ExpectLeftAsFound(before, dir.Path());
    if (row.walIsFolder) std::filesystem::remove(WithSuffix(file, "-wal"));
    // Nothing was lost: the owner of the side files reads everything.
    if (row.crash) {
        EXPECT_EQ(std::stoi(test::ReadRawRows(file).at("Sayaç").text), counter);
    }
    EXPECT_EQ(test::IntegrityCheck(file), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefStoreSideFileTest,
    ::testing::Values(SideFileCase{"WalIsAFolder", false, false, true, 0},
                      SideFileCase{"RootsReadableLogAfterACrash", true, true, false, 0644},
                      SideFileCase{"RootsPrivateLogAfterACrash", true, true, false, 0600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefStoreFaultTest, AFullDiskKeepsTheChangesUntilSpaceReturns) {
    const auto small = dir.Path() / "small";
    std::filesystem::create_directory(small);
    Server server({"--tmpfs", small.string(), "1048576"});
    if (!server.skip.empty()) GTEST_SKIP() << "this machine gives no small file system: " << server.skip;
    const auto store = (small / "prefs.sqlite").string();
    const auto filler = (small / "filler").string();
    server.Ask("open " + store);
    server.Ask("set Dolar 100");
    EXPECT_EQ(server.Ask("flush 30000"), std::vector<std::string>{"flushed 1"});

    const auto filled = server.Ask("fill " + filler);
    ASSERT_EQ(filled.size(), 1u);
    // Enough changes that they cannot fit in what the file system had left over.
    for (int i = 0; i < 40; ++i) server.Ask("text Kamyon" + std::to_string(i) + " " + std::string(2000, 'k'));
    server.Ask("set Dolar 2500");
    server.Ask("save");
    auto giveUp = Clock::now() + kPatience;
    ChildStatus status;
    while ((status = server.Status()).saving != 0 && Clock::now() < giveUp) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(status.saving, 0);
    EXPECT_EQ(status.fault, Fault(StoreFault::DiskFull));
    EXPECT_EQ(status.dirty, 1);
    EXPECT_EQ(server.Get("Dolar"), "2500\t");
    server.Ask("set Dolar 2600");  // changes go on while the disk is full

    server.Ask("free " + filler);
    giveUp = Clock::now() + kPatience;
    while (((status = server.Status()).saving != 1 || status.dirty != 0) && Clock::now() < giveUp)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(status.saving, 1);
    EXPECT_EQ(status.dirty, 0);
    EXPECT_EQ(status.stops, 1u);
    const auto rows = server.Ask("rows " + store);
    EXPECT_EQ(CountContaining(rows, "row\tDolar\tinteger\t2600"), 1u);
    EXPECT_EQ(CountContaining(rows, "row\tKamyon"), 40u);
    EXPECT_EQ(server.Ask("check " + store), std::vector<std::string>{"ok"});
    const auto lines = server.Log();
    EXPECT_EQ(CountContaining(lines, "could not save"), 1u);
    EXPECT_EQ(CountContaining(lines, "works again"), 1u);
    EXPECT_EQ(CountContaining(lines, "damaged"), 0u);

    // A store opened on a full disk starts with what it could read and saves once space returns.
    server.Ask("close");
    server.Ask("fill " + filler);
    const auto second = (small / "second.sqlite").string();
    server.Ask("open " + second);
    server.Ask("set Dolar 10000");
    status = server.Status();
    EXPECT_EQ(status.saving, 0);
    EXPECT_EQ(status.fault, Fault(StoreFault::DiskFull));
    server.Ask("free " + filler);
    giveUp = Clock::now() + kPatience;
    while (((status = server.Status()).saving != 1 || status.dirty != 0) && Clock::now() < giveUp)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(status.saving, 1);
    EXPECT_EQ(CountContaining(server.Ask("rows " + second), "row\tDolar\tinteger\t10000"), 1u);
    EXPECT_EQ(server.Ask("check " + second), std::vector<std::string>{"ok"});
}

TEST_F(PrefStoreFaultTest, AnotherProcessHoldingTheLockNeverStopsTheMainThread) {
    Seed(file);
    Log log(false);
    auto store = std::make_unique<PrefStore>(file, log);
    store->SetInt("Dolar", 1);
    ASSERT_TRUE(store->Flush(kPatience));
    {
        test::ChildProcess other({PREFSTORE_CHILD, "lock", file.string()});
        ASSERT_EQ(other.ReadLine(60s), "locked");
        store->SetInt("Dolar", 2);
        store->SetString("CompanyName", "Güney");
        // The old store committed in Save and waited out a 3 s busy timeout each time; now only the writer
        // thread waits. Ten calls get a bound a starved machine cannot reach, the old store took 30 s.
        const auto before = Clock::now();
        for (int i = 0; i < 10; ++i) store->Save();
        EXPECT_LT(Clock::now() - before, 10s) << "Save waited for the lock";
        const auto giveUp = Clock::now() + kPatience;
        while (store->Status().saving && Clock::now() < giveUp) std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(store->Status().saving);
        EXPECT_EQ(store->Status().fault, StoreFault::Locked);
        store->SetInt("Dolar", 3);
        store->Save();
        EXPECT_FALSE(store->Flush(3s));  // gives up on its own, the lock is still held
        EXPECT_EQ(store->GetInt("Dolar"), 3);
        EXPECT_TRUE(store->IsDirty());
        size_t errors = 0;
        for (const auto& line : log.TakeCaptured())
            if (line.level == LogLevel::Error) {
                ++errors;
                EXPECT_NE(line.text.find("could not save"), std::string::npos) << line.text;
                EXPECT_NE(line.text.find(file.string()), std::string::npos) << line.text;
            }
        EXPECT_EQ(errors, 1u) << "a failure is reported once, not on every retry";
        other.WriteLine("");  // the other program lets go
        EXPECT_EQ(other.Wait(), 0);
    }
    // The changes reach the file without another Save.
    const auto giveUp = Clock::now() + kPatience;
    while ((store->IsDirty() || !store->Status().saving) && Clock::now() < giveUp)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(store->IsDirty());
    EXPECT_EQ(store->Status().stops, 1u);
    EXPECT_TRUE(log.Contains("works again"));
    auto rows = test::ReadRawRows(file);
    EXPECT_EQ(rows.at("Dolar"), (test::RawValue{"integer", "3"}));
    EXPECT_EQ(rows.at("CompanyName"), (test::RawValue{"text", "Güney"}));

    // Quitting while the lock is held waits a second at most, then says what could not be saved.
    test::ChildProcess other({PREFSTORE_CHILD, "lock", file.string()});
    ASSERT_EQ(other.ReadLine(60s), "locked");
    store->SetInt("Dolar", 4);
    const auto quitting = Clock::now();
    store->OnQuit();
    store.reset();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - quitting);
    RecordProperty("quit_wait_ms", static_cast<int>(waited.count()));
    std::printf("quitting with the lock held took %lld ms (budget %lld ms)\n",
                static_cast<long long>(waited.count()), static_cast<long long>(PrefStore::kQuitWait.count()));
    // Loose: the budget plus a loaded machine's slack; the old store took 15 s and more.
    EXPECT_LT(waited, PrefStore::kQuitWait + 4s);
    EXPECT_TRUE(log.Contains("could not be saved"));
    other.WriteLine("");
    other.Wait();
    EXPECT_EQ(test::ReadRawRows(file).at("Dolar"), (test::RawValue{"integer", "3"}));
}

}  // namespace
}  // namespace th

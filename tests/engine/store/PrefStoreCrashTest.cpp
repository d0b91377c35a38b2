// The store against a real process that is killed or meets a damaged file, as the game would be.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "StoreTestSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

namespace th {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool HasErrorsOrWarnings(Log& log) {
    for (const auto& line : log.TakeCaptured())
        if (line.level != LogLevel::Info) {
            ADD_FAILURE() << LogLevelName(line.level) << ": " << line.text;
            return true;
        }
    return false;
}

// How long a run may wait for the writer to commit on its own; not a speed check: a commit waits for
// its fsync, which a disk busy with parallel builds can hold up for seconds.
constexpr auto kPatience = 30s;
// Runs at least this long must see the writer commit on its own, twice, before they kill it.
constexpr auto kLongRun = 1s;
// How often the parent looks at what the file holds while the writer writes.
constexpr auto kLookEvery = 50ms;

// The latest round a separate reader finds committed in the file; `none` when the file has none yet.
int32_t CommittedRound(const std::filesystem::path& file, int32_t none) {
    const auto rows = test::ReadRawRows(file);
    const auto it = rows.find("Sayaç");
    return it == rows.end() ? none : std::stoi(it->second.text);
}

TEST(PrefStoreCrashTest, KillNineNeverCorruptsTheFileAndLosesOnlyTheLastChanges) {
    test::ScratchDir dir;
    const auto file = dir.Path() / "prefs.sqlite";
    // How long each run writes before it is killed: the first dies right after its first round (its file may
    // still be being created), the later ones in the middle of commits and checkpoints; past the fixed ones
    // the times are drawn at random. TIMBERHAUL_KILL_ROUNDS runs more rounds for a long soak by hand.
    std::vector<std::chrono::milliseconds> runs = {0ms, 120ms, 450ms, 1300ms, 2600ms, 3100ms};
    int rounds = 12;
    if (const char* wanted = std::getenv("TIMBERHAUL_KILL_ROUNDS")) rounds = std::max(1, std::atoi(wanted));
    std::mt19937 random(17);
    while (static_cast<int>(runs.size()) < rounds) runs.push_back(std::chrono::milliseconds(random() % 1500));
    runs.resize(static_cast<size_t>(rounds));
    std::vector<long long> lostMs;  // per kill, the stretch of changes it took with it
    int32_t previous = 0;           // the counter found in the file after the previous kill
    for (const auto run : runs) {
        SCOPED_TRACE("killed after " + std::to_string(run.count()) + " ms");
        std::vector<std::pair<Clock::time_point, int32_t>> written;  // when the parent learnt of each round
        {
            test::ChildProcess child({PREFSTORE_CHILD, "write", file.string()});
            auto line = child.ReadLine(60s);
            ASSERT_TRUE(line) << "the writer printed nothing";
            const auto start = Clock::now();
            written.emplace_back(start, std::stoi(*line));
            // What another reader found committed before the kill must survive it. Looking is only reading:
            // while the writer keeps the file open, another connection's reads checkpoint nothing.
            int32_t committed = previous;
            int commits = 0;  // how often the reader found a newer round committed
            auto nextLook = start;
            auto keepWriting = [&] {
                if (Clock::now() - start < run) return true;
                // A long run also shows the writer committing on its own and again, however slow the disk is
                // today.
                return run >= kLongRun && commits < 2 && Clock::now() - start < kPatience;
            };
            while (keepWriting()) {
                line = child.ReadLine(30s);
                ASSERT_TRUE(line) << "the writer stopped printing";
                written.emplace_back(Clock::now(), std::stoi(*line));
                if (Clock::now() >= nextLook && run > 0ms) {
                    const int32_t now = CommittedRound(file, previous);
                    if (now != committed) ++commits;
                    committed = now;
                    nextLook = Clock::now() + kLookEvery;
                }
            }
            if (run >= kLongRun) {
                EXPECT_GE(commits, 2) << "the writer committed " << commits << " time(s) on its own in "
                                      << kPatience.count() << " s";
            }
            const auto killedAt = Clock::now();
            child.Kill(SIGKILL);
            const int status = child.Wait();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            // The rounds the child printed that the parent had not read yet (it may have been looking at the
            // file meanwhile): they were written before the kill too, at the latest when the last one read
            // was.
            const auto lastRead = written.back().first;
            while (auto rest = child.ReadLine(5s)) written.emplace_back(lastRead, std::stoi(*rest));

            // The child carried on from what the last kill left in the file.
            EXPECT_EQ(written.front().second, previous + 1);

            Log log(false);
            int32_t persisted = 0;
            std::string last;
            {
                PrefStore store(file, log);
                persisted = store.GetInt("Sayaç");
                last = store.GetString("Son");
                for (const auto& entry : store.Snapshot()) {
                    if (entry.key.rfind("Yük", 0) != 0) continue;
                    EXPECT_GE(entry.stringValue.size(), 900u) << entry.key;
                    EXPECT_EQ(entry.stringValue.find_first_not_of(entry.stringValue[0]), std::string::npos)
                        << entry.key << " holds a torn value";
                }
            }
            EXPECT_FALSE(HasErrorsOrWarnings(log));
            EXPECT_TRUE(test::DamagedCopies(dir.Path(), "prefs.sqlite").empty());
            EXPECT_EQ(test::IntegrityCheck(file), "ok");

            // The child prints a round once its values are set, so the kill may have caught one set, even
            // committed, but not yet printed.
            EXPECT_LE(persisted, written.back().second + 1)
                << "the file holds a round that was never written";
            EXPECT_GE(persisted, committed)
                << "lost rounds another reader had found committed before the kill";
            lostMs.push_back(0);
            for (const auto& [when, round] : written)
                if (round > persisted) {
                    lostMs.back() =
                        std::chrono::duration_cast<std::chrono::milliseconds>(killedAt - when).count();
                    break;
                }
            // "Son" is written right after "Sayaç" in each round; a commit may fall between the two.
            const int32_t son = last.empty() ? 0 : std::stoi(last);
            EXPECT_TRUE(son == persisted || son == persisted - 1)
                << "Sayaç " << persisted << ", Son " << last;
            previous = persisted;
        }
    }
    EXPECT_GT(previous, 0) << "no run ever committed anything";
    ASSERT_FALSE(lostMs.empty());
    std::sort(lostMs.begin(), lostMs.end());
    const long long most = lostMs.back(), median = lostMs[lostMs.size() / 2],
                    p99 = lostMs[std::min(lostMs.size() - 1, lostMs.size() * 99 / 100)];
    RecordProperty("most_lost_ms", static_cast<int>(most));
    std::printf("%d kills, changes lost: median %lld ms, 99th percentile %lld ms, at most %lld ms\n", rounds,
                median, p99, most);
}

TEST(PrefStoreCrashTest, AProcessMeetingADamagedFileSetsItAsideAndStartsFresh) {
    test::ScratchDir dir;
    const auto file = dir.Path() / "prefs.sqlite";
    std::string garbage(6000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
    test::WriteBytes(file, garbage);

    auto dump = [&](std::vector<std::string>& lines) {
        test::ChildProcess child({PREFSTORE_CHILD, "dump", file.string()});
        while (auto line = child.ReadLine(60s)) lines.push_back(*line);
        return child.Wait();
    };
    std::vector<std::string> lines;
    int status = dump(lines);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ASSERT_EQ(lines.size(), 1u) << "expected a single error line and no entries";
    EXPECT_EQ(lines[0].rfind("log\terror\t", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("damaged"), std::string::npos) << lines[0];
    const auto copies = test::DamagedCopies(dir.Path(), "prefs.sqlite");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(test::ReadBytes(copies[0]) == garbage) << "the damaged file must be kept exactly as found";

    // The next launch finds a sound, empty store and says nothing.
    lines.clear();
    status = dump(lines);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(lines.empty()) << lines[0];
    EXPECT_EQ(test::DamagedCopies(dir.Path(), "prefs.sqlite").size(), 1u);
}

}  // namespace
}  // namespace th

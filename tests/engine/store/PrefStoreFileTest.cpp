// The store against its SQLite file: persistence, commits without Save, stored data the store cannot use,
// and damaged files.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "StoreTestSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PrefDatabase.h"
#include "engine/store/PrefStore.h"

namespace th {
namespace {

using test::RawValue;

// Waits for the writer thread are generous: these are not speed checks.
constexpr auto kPatience = std::chrono::seconds(30);

// Each test gets its own scratch folder, and nothing exists at `file` until a test or a store puts
// it there. The members are built in this order because `file` is made from `dir`. `log` belongs
// to the fixture, so it outlives the stores in a test body, whose destructors still commit and may
// log.
class PrefStoreFileTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
    std::filesystem::path file = dir.Path() / "prefs.sqlite";
    Log log{false};

    // Taking the captured lines also empties the capture, lines of other levels included. A later
    // call therefore sees only what was logged since, which is how tests tell the errors of one
    // opening from those of the next.
    std::vector<LogLine> Lines(LogLevel level) {
        std::vector<LogLine> found;
        for (auto& line : log.TakeCaptured())
            if (line.level == level) found.push_back(line);
        return found;
    }
};

// Compares position by position, so both snapshots must list their keys in the same order. The
// kind counts too: an integer 7 and a string "7" differ in `isInt`.
bool SameEntries(const std::vector<PrefStore::Entry>& a, const std::vector<PrefStore::Entry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].isInt != b[i].isInt || a[i].intValue != b[i].intValue ||
            a[i].stringValue != b[i].stringValue)
            return false;
    return true;
}

// Values that have broken stores before: extremes, empty and odd strings, text that looks like SQL.
void WriteAwkwardValues(PrefStore& store) {
    store.SetInt("Dolar", -1500);
    // This key and the next differ only in the dotless ı. They must stay two entries, 3 and 4, so
    // keys may not be folded to a common form.
    store.SetInt("GecisSayı", 3);
    store.SetInt("GecisSayi", 4);
    store.SetInt("Min", INT32_MIN);
    store.SetInt("Max", INT32_MAX);
    // Zero and the empty string below are also what a missing key reads as. They must still be
    // stored as rows and not dropped as defaults.
    store.SetInt("Sıfır", 0);
    store.SetString("Boş", "");
    store.SetString("CompanyName", "Öztürk Nakliyat Ş.T.İ.");
    store.SetString("DriverName", "O'Brien \"Tırcı\"; DROP TABLE prefs; --");
    store.SetString("'); DELETE FROM prefs; --", "key that looks like SQL");
    // The lengths are given because a string built from a plain literal would end at the NUL: 10
    // bytes for the key, 3 for the value. Binding or reading them as C strings would cut them to
    // "nul" and "a".
    store.SetString(std::string("nul\0inside", 10), std::string("a\0b", 3));
    // Longer than the largest page SQLite allows, 65536 bytes, so the value has to be spread over
    // several pages.
    store.SetString("Uzun", std::string(100000, 'x'));
    store.SetString("Volvo FH", "Volvo FH");
}

TEST_F(PrefStoreFileTest, ValuesSurviveReopening) {
    std::vector<PrefStore::Entry> before;
    {
        PrefStore store(file, log);
        EXPECT_TRUE(store.IsPersistent());
        WriteAwkwardValues(store);
        // Taken while the values are still only known to be in memory; the second store has to
        // rebuild the same list from the file alone.
        before = store.Snapshot();
    }  // the destructor commits: no Save() needed
    PrefStore reopened(file, log);
    EXPECT_TRUE(SameEntries(reopened.Snapshot(), before));
    EXPECT_EQ(reopened.GetInt("Min"), INT32_MIN);
    EXPECT_EQ(reopened.GetString(std::string("nul\0inside", 10)), std::string("a\0b", 3));
    EXPECT_EQ(reopened.GetString("DriverName"), "O'Brien \"Tırcı\"; DROP TABLE prefs; --");
    // Counts the rows apart from the store's own loading: the 13 distinct keys written above must
    // give 13 rows.
    EXPECT_EQ(test::ReadRawRows(file).size(), before.size());
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
    EXPECT_TRUE(Lines(LogLevel::Warning).empty());
}

TEST_F(PrefStoreFileTest, FlushCommitsBeforeReturning) {
    PrefStore store(file, log);
    store.SetInt("Dolar", 25950);
    store.SetString("ControlMode", "Str");
    EXPECT_TRUE(store.Flush(kPatience));
    EXPECT_FALSE(store.IsDirty());
    // Read while the store is still open, so the rows can only be there because Flush committed
    // them, not because a destructor did.
    const auto rows = test::ReadRawRows(file);
    EXPECT_EQ(rows.at("Dolar"), (RawValue{"integer", "25950"}));
    EXPECT_EQ(rows.at("ControlMode"), (RawValue{"text", "Str"}));
}

// Two changes of kind, one in each direction. "Volvo FH" goes from text to integer with no Save
// between; "Scania" goes from integer to text with a Save between, so the second kind may have to
// replace a row already in the file.
TEST_F(PrefStoreFileTest, LastKindWrittenIsTheKindStored) {
    {
        PrefStore store(file, log);
        store.SetString("Volvo FH", "Volvo FH");
        store.SetInt("Volvo FH", 0);
        store.SetInt("Scania", 7);
        store.Save();
        store.SetString("Scania", "7");
    }
    const auto rows = test::ReadRawRows(file);
    EXPECT_EQ(rows.at("Volvo FH"), (RawValue{"integer", "0"}));
    // The text "7" must come back as text. A column with numeric affinity would turn it into the
    // integer 7, and the key would change kind on the next load.
    EXPECT_EQ(rows.at("Scania"), (RawValue{"text", "7"}));
    PrefStore reopened(file, log);
    // Asking for the other kind gives that kind's default and converts nothing: "Scania" holds
    // "7", yet GetInt returns 0.
    EXPECT_EQ(reopened.GetString("Volvo FH"), "");
    EXPECT_EQ(reopened.GetInt("Scania"), 0);
    EXPECT_EQ(reopened.GetString("Scania"), "7");
}

TEST_F(PrefStoreFileTest, ChangesReachTheFileWithoutSave) {
    PrefStore store(file, log);
    store.SetInt("MissionIndexNum", 3);
    // The writer thread commits on its own; wait for it generously, this is not a speed check.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (store.IsDirty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Stops here if the commit never came; the row might then be missing and `at` below would
    // throw instead of giving a clear failure.
    ASSERT_FALSE(store.IsDirty());
    EXPECT_EQ(test::ReadRawRows(file).at("MissionIndexNum"), (RawValue{"integer", "3"}));
}

TEST_F(PrefStoreFileTest, UnchangedWritesDoNotTouchTheFile) {
    PrefStore store(file, log);
    store.SetInt("Dolar", 100);
    store.SetString("ControlMode", "Accel");
    // The values must be in the file before it is edited below, or a late commit of these first
    // writes would overwrite the edit.
    ASSERT_TRUE(store.Flush(kPatience));
    // Change the file behind the store's back: a write that reached the file would undo this.
    test::ExecRaw(file, "UPDATE prefs SET value = 999 WHERE key = 'Dolar'");
    test::ExecRaw(file, "UPDATE prefs SET value = 'Buttons' WHERE key = 'ControlMode'");
    // Equal to what the store holds in memory, though the file now says 999. The comparison is
    // with memory, so nothing becomes dirty and the flush below has nothing to write.
    store.SetInt("Dolar", 100);
    store.SetString("ControlMode", "Accel");
    EXPECT_FALSE(store.IsDirty());
    ASSERT_TRUE(store.Flush(kPatience));
    auto rows = test::ReadRawRows(file);
    EXPECT_EQ(rows.at("Dolar"), (RawValue{"integer", "999"}));
    EXPECT_EQ(rows.at("ControlMode"), (RawValue{"text", "Buttons"}));
    // ...while a changed value does reach it.
    store.SetInt("Dolar", 101);
    ASSERT_TRUE(store.Flush(kPatience));
    EXPECT_EQ(test::ReadRawRows(file).at("Dolar"), (RawValue{"integer", "101"}));
}

TEST_F(PrefStoreFileTest, CreatesMissingFolders) {
    // Neither "a" nor "a/b" exists yet, so the store has to create both levels before it can open
    // the file.
    const auto nested = dir.Path() / "a" / "b" / "prefs.sqlite";
    {
        PrefStore store(nested, log);
        store.SetInt("OwnTruckNum", 2);
    }
    PrefStore reopened(nested, log);
    EXPECT_EQ(reopened.GetInt("OwnTruckNum"), 2);
}

TEST_F(PrefStoreFileTest, UnusableStoredEntriesAreReportedSkippedAndKept) {
    { PrefStore store(file, log); }
    // Three rows the store cannot hold, then a good one: a real number, an integer above INT32_MAX
    // (2147483647), and a key that is a blob instead of text.
    test::ExecRaw(file, "INSERT INTO prefs VALUES ('Oran', 1.5)");
    test::ExecRaw(file, "INSERT INTO prefs VALUES ('Büyük', 5000000000)");
    test::ExecRaw(file, "INSERT INTO prefs VALUES (x'4b6579', 1)");
    test::ExecRaw(file, "INSERT INTO prefs VALUES ('Dolar', 40)");
    {
        PrefStore store(file, log);
        const auto warnings = Lines(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 3u);
        for (const auto& line : warnings)
            EXPECT_NE(line.text.find(file.string()), std::string::npos) << line.text;
        // The order of the warnings is left partly open: if the first does not name 'Büyük', the
        // second must.
        EXPECT_NE(warnings[0].text.find("'Büyük'") == std::string::npos ? warnings[1].text.find("'Büyük'")
                                                                        : warnings[0].text.find("'Büyük'"),
                  std::string::npos);
        EXPECT_EQ(store.GetInt("Dolar"), 40);
        EXPECT_FALSE(store.HasKey("Oran"));
        EXPECT_FALSE(store.HasKey("Büyük"));
        // A change to one good key makes the store commit. Only that row may be written:
        // rebuilding the table from memory would delete the three rows that were skipped on
        // loading.
        store.SetInt("Dolar", 50);
    }
    const auto rows = test::ReadRawRows(file);
    EXPECT_EQ(rows.at("Oran"), (RawValue{"real", "1.5"}));
    EXPECT_EQ(rows.at("Büyük"), (RawValue{"integer", "5000000000"}));
    EXPECT_EQ(rows.at("Dolar"), (RawValue{"integer", "50"}));
    // All four rows are still there, the one with the blob key among them.
    EXPECT_EQ(rows.size(), 4u);
}

TEST_F(PrefStoreFileTest, AnUnusablePlaceKeepsTheStoreInMemoryAndSaysSo) {
    // A regular file stands where a folder is needed, so no folder can be made below it and the
    // open fails even for root, whom permission bits would not stop.
    test::WriteBytes(dir.Path() / "blocker", "a file where the folder should be");
    const auto impossible = dir.Path() / "blocker" / "prefs.sqlite";
    PrefStore store(impossible, log);
    EXPECT_FALSE(store.IsPersistent());
    const auto errors = Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find(impossible.string()), std::string::npos) << errors[0].text;
    store.SetInt("Dolar", 5);
    // Saving with no file behind the store must be harmless: the value stays readable and, as
    // checked below, the blocking file keeps its bytes.
    store.Save();
    EXPECT_EQ(store.GetInt("Dolar"), 5);
    EXPECT_EQ(test::ReadBytes(dir.Path() / "blocker"), "a file where the folder should be");
}

// A store file of several pages, for the damage cases to spoil.
void WriteRealStore(const std::filesystem::path& file, Log& log) {
    PrefStore store(file, log);
    // 400 values of 60 bytes are 24,000 bytes before keys and overhead. The store closes on
    // return, so the damage is done to a file nobody has open.
    for (int i = 0; i < 400; ++i) store.SetString("Kamyon " + std::to_string(i), std::string(60, 'k'));
    store.SetInt("Dolar", 7000);
}

// One way to spoil a store: `apply` gets the path of a closed store's file and must leave a file
// there, since the test reads its bytes afterwards.
struct Damage {
    const char* name;
    std::function<void(const std::filesystem::path&)> apply;
};

// The seed is fixed and the standard defines this generator's output, so each run spoils the file
// with the same bytes and a failure can be repeated.
std::string RandomBytes(size_t count) {
    std::mt19937 random(1234);
    std::string bytes(count, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// `keep` is the fraction that stays. The result can still be a whole number of pages: ten pages of
// 4096 bytes cut to half leave exactly five, so the size alone need not give the damage away.
void Truncate(const std::filesystem::path& file, double keep) {
    std::filesystem::resize_file(file, static_cast<uintmax_t>(std::filesystem::file_size(file) * keep));
}

// Each entry becomes a test of its own. The name ends up in the test's name, so it must be unique
// and made of letters, digits or underscores.
const Damage kDamages[] = {
    {"RandomBytes", [](const auto& file) { test::WriteBytes(file, RandomBytes(8192)); }},
    {"PlainText", [](const auto& file) { test::WriteBytes(file, "Dolar=1000\nSelectedCarNum=2\n"); }},
    {"TruncatedToHalf", [](const auto& file) { Truncate(file, 0.5); }},
    {"LastBytesCut",
     [](const auto& file) { std::filesystem::resize_file(file, std::filesystem::file_size(file) - 100); }},
    // SQLite reads the missing byte as a zero and would hand out a value cut short ("Ayş\0"), then write
    // it back: the size, not a whole number of pages, gives it away.
    {"OneByteShort",
     [](const auto& file) { std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1); }},
    {"HeaderWiped",
     [](const auto& file) {
         std::string bytes = test::ReadBytes(file);
         // The first 100 bytes are SQLite's database header. The file keeps its size and all the
         // bytes after them.
         std::fill(bytes.begin(), bytes.begin() + 100, '\0');
         test::WriteBytes(file, bytes);
     }},
    // Every page reads well and only the order of the keys is broken: a lookup then misses a row that is
    // there, and a change writes the key a second time.
    {"KeysOutOfOrder",
     [](const auto& file) {
         std::string bytes = test::ReadBytes(file);
         const size_t at = bytes.find("Dolar");
         ASSERT_NE(at, std::string::npos);
         // One byte for one byte, so no length or offset in the page changes. "Zolar" should sort
         // after "Kamyon 99" but stands where "Dolar" stood, before it.
         bytes[at] = 'Z';
         test::WriteBytes(file, bytes);
     }},
    {"ForeignTable",
     [](const auto& file) {
         std::filesystem::remove(file);
         // An empty file is a valid empty database to SQLite, so the statement below starts from
         // nothing of the old store.
         test::WriteBytes(file, "");
         // The table has the right name but lacks the columns the store uses, so finding a table
         // called prefs is not enough to accept the file.
         test::ExecRaw(file, "CREATE TABLE prefs (name TEXT)");
     }},
    {"AnotherProgramsDatabase",
     [](const auto& file) {
         std::filesystem::remove(file);
         test::WriteBytes(file, "");
         // A sound database without a prefs table. The store must not add its own table to it;
         // having tables of its own is what sets it apart from the empty databases that are
         // adopted in place.
         test::ExecRaw(
             file,
             "CREATE TABLE scores (player TEXT, points INTEGER); INSERT INTO scores VALUES ('Ali', 7);"
             "CREATE INDEX by_points ON scores (points)");
     }},
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

class PrefStoreDamageTest : public PrefStoreFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(PrefStoreDamageTest, DamagedFileIsReportedSetAsideAndReplaced) {
    WriteRealStore(file, log);
    // Drops what writing the store logged, so the count of errors below covers only the opening of
    // the damaged file.
    log.TakeCaptured();
    GetParam().apply(file);
    // Read after the damage and before the store opens the file: this is what the copy set aside
    // must match byte for byte.
    const std::string damaged = test::ReadBytes(file);
    std::string error;
    {
        PrefStore store(file, log);
        const auto errors = Lines(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        error = errors[0].text;
        EXPECT_TRUE(store.IsPersistent());
        // Nothing is salvaged from the damaged file, not even rows that could still be read:
        // "Dolar" was 7000 and now reads 0.
        EXPECT_TRUE(store.Snapshot().empty());
        EXPECT_EQ(store.GetInt("Dolar"), 0);
        store.SetInt("Dolar", 10000);
    }
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_NE(error.find("'" + file.string() + "'"), std::string::npos) << error;

    const auto copies = test::DamagedCopies(dir.Path(), "prefs.sqlite");
    ASSERT_EQ(copies.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not two whole binary
    // files.
    EXPECT_TRUE(test::ReadBytes(copies[0]) == damaged) << "the damaged file must be kept exactly as found";
    EXPECT_NE(error.find("'" + copies[0].string() + "'"), std::string::npos) << error;
    // "<file>.damaged-YYYYmmdd-HHMMSS"
    const std::string stamp =
        copies[0].filename().string().substr(std::string("prefs.sqlite.damaged-").size());
    // Eight digits of date, a dash and six digits of time make 15 characters, with the dash at
    // index 8.
    ASSERT_EQ(stamp.size(), 15u) << stamp;
    for (size_t i = 0; i < stamp.size(); ++i)
        EXPECT_TRUE(i == 8 ? stamp[i] == '-' : std::isdigit(static_cast<unsigned char>(stamp[i]))) << stamp;

    // The fresh file is a working store.
    PrefStore reopened(file, log);
    EXPECT_EQ(reopened.GetInt("Dolar"), 10000);
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
    EXPECT_EQ(test::IntegrityCheck(file), "ok");
}

INSTANTIATE_TEST_SUITE_P(Damages, PrefStoreDamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// The case as a player met it: the last byte of the file held the end of the driver's name.
TEST_F(PrefStoreFileTest, AFileOneByteShortNeverHandsOutACutValue) {
    {
        PrefStore store(file, log);
        store.SetString("DriverName", "Ayşe");
    }
    // Shows that the whole name was in the file before the cut, so the empty string read below
    // comes from the damage.
    ASSERT_EQ(test::ReadRawRows(file).at("DriverName").text, "Ayşe");
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
    const std::string cut = test::ReadBytes(file);
    {
        PrefStore store(file, log);
        EXPECT_EQ(store.GetString("DriverName"), "");
        EXPECT_TRUE(log.Contains("cut short"));
    }
    const auto copies = test::DamagedCopies(dir.Path(), "prefs.sqlite");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(test::ReadBytes(copies[0]) == cut) << "set aside exactly as found, never written back";
    // Nothing was set in the second store, so the file that replaced the damaged one has no rows.
    EXPECT_TRUE(test::ReadRawRows(file).empty());
}

// A database with nothing in it is not another program's: the store sets it up and uses it in place.
TEST_F(PrefStoreFileTest, AnEmptyDatabaseIsAdopted) {
    // Two kinds of empty: a file of zero bytes, and one where setting user_version made SQLite
    // write a header but no table. A size of zero is thus not the test for empty, and a foreign
    // version number alone is no reason to set a file aside.
    const std::function<void(const std::filesystem::path&)> empties[] = {
        [](const auto& file) { test::WriteBytes(file, ""); },
        [](const auto& file) {
            test::WriteBytes(file, "");
            test::ExecRaw(file, "PRAGMA user_version = 3");
        },
    };
    for (const auto& make : empties) {
        std::filesystem::remove(file);
        make(file);
        log.TakeCaptured();
        {
            PrefStore store(file, log);
            EXPECT_TRUE(store.IsPersistent());
            store.SetInt("Dolar", 5);
        }
        EXPECT_TRUE(Lines(LogLevel::Error).empty());
        EXPECT_TRUE(test::DamagedCopies(dir.Path(), "prefs.sqlite").empty());
        PrefStore reopened(file, log);
        EXPECT_EQ(reopened.GetInt("Dolar"), 5);
    }
}

TEST_F(PrefStoreFileTest, WriteAheadLogGoesAsideWithTheDamagedFile) {
    test::WriteBytes(file, RandomBytes(4096));
    std::filesystem::path wal = file;
    wal += "-wal";
    // The same seed is used for both files, so the first 4096 bytes of this log equal the main
    // file; the length of 5000 tells them apart.
    const std::string walBytes = RandomBytes(5000);
    test::WriteBytes(wal, walBytes);
    {
        PrefStore store(file, log);
        EXPECT_EQ(Lines(LogLevel::Error).size(), 1u);
        store.SetInt("Dolar", 1);
    }
    const auto copies = test::DamagedCopies(dir.Path(), "prefs.sqlite");
    ASSERT_EQ(copies.size(), 1u);
    std::filesystem::path copiedWal = copies[0];
    // SQLite finds a log by the database's name plus "-wal", so the log must take the copy's full
    // new name to stay paired with it. Left behind, it would lie beside the fresh file.
    copiedWal += "-wal";
    EXPECT_TRUE(test::ReadBytes(copiedWal) == walBytes);
    PrefStore reopened(file, log);
    EXPECT_EQ(reopened.GetInt("Dolar"), 1);
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
}

TEST_F(PrefStoreFileTest, EarlierDamagedCopiesAreNeverReplaced) {
    // Take every name the next few seconds could produce, so the store must find another one.
    std::vector<std::pair<std::filesystem::path, std::string>> earlier;
    const std::time_t now = std::time(nullptr);
    // Covers the current second and the three after it. The store below has to set its file aside
    // within that time for the names to collide.
    for (int offset = 0; offset < 4; ++offset) {
        std::time_t when = now + offset;
        std::tm local{};
        // Local time, as the names must match the stamps the store makes.
        localtime_r(&when, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        std::filesystem::path name = file;
        name += std::string(".damaged-") + stamp;
        earlier.emplace_back(name, "earlier copy " + std::to_string(offset));
        test::WriteBytes(name, earlier.back().second);
    }
    test::WriteBytes(file, "not a database, but a player's file all the same");
    { PrefStore store(file, log); }
    for (const auto& [name, bytes] : earlier) EXPECT_EQ(test::ReadBytes(name), bytes) << name;
    const auto copies = test::DamagedCopies(dir.Path(), "prefs.sqlite");
    // Four earlier copies and one new one. A store that reused a taken name would leave four, and
    // the check above would find changed bytes.
    ASSERT_EQ(copies.size(), earlier.size() + 1);
    int found = 0;
    for (const auto& copy : copies)
        if (test::ReadBytes(copy) == "not a database, but a player's file all the same") ++found;
    // The player's bytes are kept exactly once, under a name of their own.
    EXPECT_EQ(found, 1);
}

TEST_F(PrefStoreFileTest, DamagedNameIsTimestampedBesideTheFile) {
    // Only works out a name: no file exists at this path, and none is needed.
    const auto name = PrefDatabase::DamagedName(file);
    EXPECT_EQ(name.parent_path(), file.parent_path());
    // Searching backwards from position 0 can match only at the start, so this checks for a
    // prefix.
    EXPECT_EQ(name.filename().string().rfind("prefs.sqlite.damaged-", 0), 0u) << name;
}

}  // namespace
}  // namespace th

// The store's semantics as the game sees them, on a store kept in memory.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

namespace th {
namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's keys. The log is
// declared before the store that is built with it, and members are destroyed in reverse order, so
// the log outlives the store.
class PrefStoreTest : public ::testing::Test {
protected:
    Log log{false};
    PrefStore store{"", log};
};

TEST_F(PrefStoreTest, AbsentKeysReadTheirDefaults) {
    EXPECT_EQ(store.GetInt("Dolar"), 0);
    EXPECT_EQ(store.GetString("CompanyName"), "");
    EXPECT_FALSE(store.HasKey("Dolar"));
    EXPECT_TRUE(store.Snapshot().empty());
    // Reading never creates a key.
    EXPECT_FALSE(store.HasKey("CompanyName"));
    // A missing key is an ordinary case, so the reads above must not leave a message in the log.
    EXPECT_TRUE(log.TakeCaptured().empty());
}

TEST_F(PrefStoreTest, WrittenValuesReadBackAndTheOtherKindReadsItsDefault) {
    store.SetInt("Dolar", -250);
    store.SetString("CompanyName", "Kuzey Lojistik");
    EXPECT_EQ(store.GetInt("Dolar"), -250);
    // Asking for the kind a key does not hold gives that kind's default, not a conversion: -250
    // does not come back as the text "-250".
    EXPECT_EQ(store.GetString("Dolar"), "");
    EXPECT_EQ(store.GetString("CompanyName"), "Kuzey Lojistik");
    EXPECT_EQ(store.GetInt("CompanyName"), 0);
    // Both ends of the int32_t range must survive, so no value in it can be set aside to mean
    // "absent".
    store.SetInt("Dolar", INT32_MIN);
    EXPECT_EQ(store.GetInt("Dolar"), INT32_MIN);
    store.SetInt("Dolar", INT32_MAX);
    EXPECT_EQ(store.GetInt("Dolar"), INT32_MAX);
}

TEST_F(PrefStoreTest, KeysCompareExactlyByTheirBytes) {
    // Case folding, trimming or replacing Turkish letters with plain ones would merge the two keys
    // of a pair.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"GecisSayı", "GecisSayi"}, {"İsim", "Isim"}, {"şoför", "soför"}, {"Dolar", "dolar"},
        {"Dolar", "Dolar "},        {"ğ", "g"},       {"Ü", "ü"},
    };
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a + " / " + b);
        // "Dolar" occurs in two pairs, so a store shared between them would already hold it in the
        // second round.
        PrefStore fresh("", log);
        fresh.SetInt(a, 1);
        EXPECT_EQ(fresh.GetInt(a), 1);
        EXPECT_EQ(fresh.GetInt(b), 0);
        EXPECT_FALSE(fresh.HasKey(b));
        // Writing the second key must add an entry and not overwrite the first, which still reads
        // 1.
        fresh.SetInt(b, 2);
        EXPECT_EQ(fresh.GetInt(a), 1);
        EXPECT_EQ(fresh.GetInt(b), 2);
        EXPECT_EQ(fresh.Snapshot().size(), 2u);
    }
}

// Each row writes `first` and then `second` under one key; the key must then hold exactly `second`.
struct Replacement {
    const char* name;
    // The flag selects which of the two value fields is written; the other one is ignored for that
    // write.
    bool firstIsInt;
    int32_t firstInt;
    const char* firstString;
    bool secondIsInt;
    int32_t secondInt;
    const char* secondString;
};

// GoogleTest finds this through the argument's namespace and prints the row's name in place of its
// raw bytes.
void PrintTo(const Replacement& row, std::ostream* out) {
    *out << row.name;
}

class PrefStoreReplacementTest : public ::testing::TestWithParam<Replacement> {};

TEST_P(PrefStoreReplacementTest, OneValuePerKey) {
    const Replacement& row = GetParam();
    Log log(false);
    PrefStore store("", log);
    auto write = [&](bool isInt, int32_t number, const char* text) {
        if (isInt)
            store.SetInt("Volvo FH", number);
        else
            store.SetString("Volvo FH", text);
    };
    write(row.firstIsInt, row.firstInt, row.firstString);
    // Saving in between makes the second write replace a value the store was already asked to
    // save, not one written a moment ago.
    store.Save();
    write(row.secondIsInt, row.secondInt, row.secondString);
    const auto entries = store.Snapshot();
    // This has to be an ASSERT, because entries[0] is read below and would not exist in an empty
    // snapshot.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].isInt, row.secondIsInt);
    if (row.secondIsInt) {
        EXPECT_EQ(store.GetInt("Volvo FH"), row.secondInt);
        EXPECT_EQ(store.GetString("Volvo FH"), "");
        // The field of the kind not held must be back at its default: after "StringOverInt" the
        // entry's intValue is 0, not the earlier 3.
        EXPECT_EQ(entries[0].intValue, row.secondInt);
        EXPECT_EQ(entries[0].stringValue, "");
    } else {
        EXPECT_EQ(store.GetString("Volvo FH"), row.secondString);
        EXPECT_EQ(store.GetInt("Volvo FH"), 0);
        EXPECT_EQ(entries[0].stringValue, row.secondString);
        EXPECT_EQ(entries[0].intValue, 0);
    }
}

// "ZeroOverString" and "EmptyStringOverZero" end on the value an absent key would read too, so
// there the entry count and isInt prove that the key exists with the new kind. The names become
// part of the test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Kinds, PrefStoreReplacementTest,
                         ::testing::Values(Replacement{"IntOverString", false, 0, "Volvo FH", true, 5, ""},
                                           Replacement{"ZeroOverString", false, 0, "x", true, 0, ""},
                                           Replacement{"EmptyStringOverZero", true, 0, "", false, 0, ""},
                                           Replacement{"DigitsOverSameInt", true, 7, "", false, 0, "7"},
                                           Replacement{"StringOverInt", true, 3, "", false, 0, "Volvo FH"},
                                           Replacement{"IntOverInt", true, 3, "", true, 4, ""},
                                           Replacement{"StringOverString", false, 0, "a", false, 0, "b"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefStoreTest, UnchangedWritesLeaveNothingToCommit) {
    store.SetInt("QualityIndex", 2);
    store.SetString("ControlMode", "Buttons");
    // Zero is also what an absent key reads, but here it is a written value, and writing it again
    // below must count as unchanged.
    store.SetInt("Sound", 0);
    ASSERT_TRUE(store.Flush(std::chrono::seconds(30)));
    ASSERT_FALSE(store.IsDirty());
    // The settings panel writes these every frame.
    for (int frame = 0; frame < 100; ++frame) {
        store.SetInt("QualityIndex", 2);
        store.SetString("ControlMode", "Buttons");
        store.SetInt("Sound", 0);
    }
    EXPECT_FALSE(store.IsDirty());
}

TEST_F(PrefStoreTest, SnapshotIsSortedByKeyBytes) {
    for (const char* key : {"b", "GecisSayı", "Ä", "GecisSayi", "a", "Z", " ", "Dolar"}) store.SetInt(key, 1);
    store.SetString("CompanyName", "Kuzey");
    std::vector<std::string> keys;
    for (const auto& entry : store.Snapshot()) keys.push_back(entry.key);
    // "ı" is C4 B1 and "Ä" C3 84 in UTF-8: both sort after every ASCII letter, "Ä" before "ı".
    const std::vector<std::string> expected = {" ", "CompanyName", "Dolar", "GecisSayi", "GecisSayı",
                                               "Z", "a",           "b",     "Ä"};
    EXPECT_EQ(keys, expected);
    // Index 1 is "CompanyName", directly after " ". The one string entry has to keep its kind and
    // value when it is sorted in among the integers.
    const auto entries = store.Snapshot();
    EXPECT_FALSE(entries[1].isInt);
    EXPECT_EQ(entries[1].stringValue, "Kuzey");
}

}  // namespace
}  // namespace th

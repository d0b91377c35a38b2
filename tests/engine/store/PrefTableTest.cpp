/*
 * Checks the key table in three ways: against a std::map given the same entries, with hand-picked
 * keys that differ as little as possible, and through its hash function alone. A table that
 * compares whole keys would still find everything with a weak hash. That is why the hash has its
 * own test.
 */
#include "engine/store/PrefTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace th {
namespace {

TEST(PrefTableTest, FindsEveryKeyAddedThroughGrowthAndNothingElse) {
    PrefTable table;
    std::map<std::string, int32_t> expected;
    for (int32_t i = 0; i < 5000; ++i) {
        const std::string key = "Kamyon " + std::to_string(i);
        ASSERT_EQ(table.Find(key), nullptr) << key;
        table.Add(key, PrefValue{true, i, {}});
        expected[key] = i;
        // Keys added earlier survive each growth.
        if ((i & (i - 1)) == 0) {
            for (const auto& [old, value] : expected) ASSERT_NE(table.Find(old), nullptr) << old;
        }
    }
    EXPECT_EQ(table.Size(), expected.size());
    for (const auto& [key, value] : expected) {
        const PrefValue* found = table.Find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->intValue, value) << key;
    }
    for (int i = 5000; i < 6000; ++i) EXPECT_EQ(table.Find("Kamyon " + std::to_string(i)), nullptr);
    // The count exposes entries skipped or visited twice, and expected.at throws for a key that
    // was not added.
    size_t visited = 0;
    table.ForEach([&](const std::string& key, const PrefValue& value) {
        ++visited;
        EXPECT_EQ(expected.at(key), value.intValue);
    });
    EXPECT_EQ(visited, expected.size());
}

TEST(PrefTableTest, KeysDifferingInOneByteOrInLengthAreDistinct) {
    // Lengths around the hash's 4- and 8-byte steps, a trailing NUL, and Turkish letters.
    const std::vector<std::string> keys = {
        "",
        std::string(1, '\0'),
        "a",
        "ab",
        "abc",
        "abcd",
        "abcde",
        "abcdefg",
        "abcdefgh",
        "abcdefgi",
        "abcdefghi",
        "bbcdefghi",
        "abcdefghij",
        "GecisSayı",
        "GecisSayi",
        "gecisSayı",
        "İ",
        "I",
        "ı",
        "i",
        std::string("a\0", 2),
    };
    PrefTable table;
    for (size_t i = 0; i < keys.size(); ++i) table.Add(keys[i], PrefValue{true, static_cast<int32_t>(i), {}});
    for (size_t i = 0; i < keys.size(); ++i) {
        const PrefValue* found = table.Find(keys[i]);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->intValue, static_cast<int32_t>(i)) << i;
    }
    // One absent key extends a stored key and the other is a prefix of one, so a partial match is
    // not enough.
    EXPECT_EQ(table.Find("abcdefghijk"), nullptr);
    EXPECT_EQ(table.Find("GecisSay"), nullptr);
}

TEST(PrefTableTest, LengthAndEveryByteChangeTheHash) {
    EXPECT_NE(HashPrefKey(""), HashPrefKey(std::string(1, '\0')));
    EXPECT_NE(HashPrefKey("GecisSayı"), HashPrefKey("GecisSayi"));
    const std::string base = "Scania R730 Highline";
    for (size_t i = 0; i < base.size(); ++i) {
        std::string changed = base;
        // Flipping the lowest bit changes one byte and keeps the length at 20, so a differing hash
        // must come from that byte.
        changed[i] ^= 1;
        EXPECT_NE(HashPrefKey(changed), HashPrefKey(base)) << i;
    }
}

}  // namespace
}  // namespace th

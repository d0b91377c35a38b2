/*
 * Feeds the JSON reader short texts and small files and compares what comes back, above all the
 * wording and position of its errors. Text cases go through ErrorOf, which turns a thrown
 * DataError into a string so that they fit in a table; file cases catch the error themselves
 * because its message starts with the path. Tests of the depth and size bounds pass their own
 * JsonLimits where the default would need larger input.
 */
#include "engine/core/JsonReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using th::Json;

// Only DataError is caught, so any other exception fails the test. The fallback text matches no
// expected message, which makes wrongly accepted input show up in the comparison.
std::string ErrorOf(const std::string& text, const th::JsonLimits& limits = {}) {
    try {
        th::ParseJsonText(text, "f.json", limits);
    } catch (const th::DataError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(JsonReader, ReadsCommentsAndKeepsEveryValue) {
    Json j = th::ParseJsonText(R"({
        // a line comment
        "a": [1, -2, 18446744073709551615, 2.5e3, true, null, "ş"], /* a block comment */
        "b": {"c": {}}
    })",
                               "f.json");
    // The third number is 2^64 - 1, which survives only as an unsigned integer, since a double
    // would round it. 2.5e3 stays floating point and so prints as 2500.0.
    EXPECT_EQ(j["a"].dump(), R"([1,-2,18446744073709551615,2500.0,true,null,"ş"])");
    EXPECT_TRUE(j["b"]["c"].is_object());
}

TEST(JsonReader, ProblemsNameFileLineAndColumn) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"", "f.json:1:1: malformed JSON: syntax error while parsing value - unexpected end of input"},
        {"{\n  \"a\": tru\n}", "f.json:2:11: malformed JSON: syntax error while parsing value"},
        {"{\"a\": 1,}", "f.json:1:9: malformed JSON: "},
        {"[1] [2]", "f.json:1:5: malformed JSON: "},
        {"{\"a\": 1e400}", "f.json:1:11: number out of range: 1e400"},
        {"[0, -1e309]", "f.json:1:10: number out of range: -1e309"},
        {"{\"a\": /* never closed", "f.json:1:22: malformed JSON: "},
        {std::string(100000, '['), "f.json:1:257: nested deeper than 256 levels"},
        {"\n" + std::string(300, '{'), "f.json:2:2: malformed JSON: "},  // an object needs a key first
        {"[\"[[[\", // [[[\n" + std::string(256, '['), "f.json:2:256: nested deeper than 256 levels"},
        // The parser quotes what it read; the message stays valid UTF-8 without control characters.
        {"[\"ş\xC3(\"]",
         "f.json:1:6: malformed JSON: syntax error while parsing value - invalid string: "
         "ill-formed UTF-8 byte; last read: '\"ş\\xC3('"},
    };
    for (const auto& c : cases) {
        std::string error = ErrorOf(c.text);
        // Searching backwards from position 0 makes this a prefix test, so the rest of the
        // parser's wording may vary.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
    }
}

TEST(JsonReader, DepthLimitCountsListsAndObjects) {
    th::JsonLimits limits;
    limits.maxDepth = 3;
    EXPECT_NO_THROW(th::ParseJsonText(R"({"a": [{"b": 1}]})", "f.json", limits));
    // The object, list and object use up the three levels; the inner list at column 14 would be
    // the fourth.
    EXPECT_EQ(ErrorOf(R"({"a": [{"b": [1]}]})", limits), "f.json:1:14: nested deeper than 3 levels");
    std::string deepest = std::string(256, '[') + std::string(256, ']');
    EXPECT_EQ(th::ParseJsonText(deepest, "f.json").dump(), deepest);
}

TEST(JsonReader, FilesThatCannotBeReadOrAreTooLarge) {
    auto dir = std::filesystem::path(testing::TempDir()) / "json-reader";
    std::filesystem::create_directories(dir);
    // Valid JSON of 1002 bytes, so size alone can be the reason for refusal. Reading it again
    // below with the default limits gives an empty list.
    std::ofstream(dir / "big.json") << "[" << std::string(1000, ' ') << "]";
    th::JsonLimits small;
    small.maxBytes = 100;
    struct Case {
        std::filesystem::path file;
        const char* message;
    };
    const Case cases[] = {
        {dir / "missing.json", ": cannot be read (No such file or directory)"},
        {dir, ": cannot be read (it is a folder, not a file)"},
    };
    for (const auto& c : cases) {
        try {
            th::ReadJsonFile(c.file);
            ADD_FAILURE() << c.file;
        } catch (const th::DataError& e) {
            EXPECT_EQ(std::string(e.what()), c.file.string() + c.message);
        }
    }
    try {
        th::ReadJsonFile(dir / "big.json", small);
        ADD_FAILURE() << "read a file beyond the bound";
    } catch (const th::DataError& e) {
        EXPECT_EQ(std::string(e.what()),
                  (dir / "big.json").string() + ": cannot be read (it is larger than 100 bytes)");
    }
    EXPECT_TRUE(th::ReadJsonFile(dir / "big.json").empty());
    std::filesystem::remove_all(dir);
}

TEST(JsonReader, OneWordingForValueKinds) {
    // -3 and 3u are stored as different kinds, signed and unsigned, but must read the same in a
    // message.
    const std::pair<Json, const char*> cases[] = {
        {nullptr, "null"}, {true, "a boolean"}, {-3, "an integer"},        {3u, "an integer"},
        {2.5, "a number"}, {"x", "a string"},   {Json::array(), "a list"}, {Json::object(), "an object"},
    };
    for (const auto& [value, name] : cases) EXPECT_EQ(th::JsonKindName(value), name) << value.dump();
}

}  // namespace

#include "server/FormData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using th::server::DecodeFormComponent;
using th::server::FormData;
using th::server::IsUtf8;

TEST(FormData, DecodesComponentsAsPhpDoes) {
    struct Case {
        const char* encoded;
        std::string decoded;
    };
    const Case cases[] = {
        {"a+b", "a b"},
        {"a%20b", "a b"},
        {"%2B%26%3D%23", "+&=#"},
        {"kay%C4%B1tol", "kay\xC4\xB1tol"},
        {"%c5%9f", "\xC5\x9F"},  // lowercase hex digits
        {"100%", "100%"},        // a lone "%" stays
        {"%4", "%4"},            // too short for an escape
        {"%G1x", "%G1x"},        // not hex
        {"%00", std::string(1, '\0')},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeFormComponent(c.encoded), c.decoded) << c.encoded;
}

TEST(FormData, SplitsPairsKeepsTheLastOfARepeatedNameAndSkipsEmptyNames) {
    std::string error;
    auto form = FormData::Parse("a=1&&b&driverName=+Ali+Veli&a=2&=orphan&c=x=y", error);
    ASSERT_TRUE(form);
    EXPECT_EQ(*form->Find("a"), "2");
    EXPECT_EQ(*form->Find("b"), "");
    EXPECT_EQ(*form->Find("driverName"), " Ali Veli");
    EXPECT_EQ(*form->Find("c"), "x=y");
    EXPECT_EQ(form->Find(""), nullptr);
    EXPECT_EQ(form->Find("missing"), nullptr);
    EXPECT_EQ(form->size(), 4u);
}

TEST(FormData, RefusesMoreFieldsThanPhpTakes) {
    std::string text;
    for (size_t i = 0; i < FormData::kMaxFields; ++i) text += "f" + std::to_string(i) + "=1&";
    std::string error;
    EXPECT_TRUE(FormData::Parse(text, error));
    text += "one=more";
    EXPECT_FALSE(FormData::Parse(text, error));
    EXPECT_NE(error.find("1000"), std::string::npos) << error;
}

TEST(FormData, TellsUtf8FromOtherBytes) {
    struct Case {
        std::string text;
        bool utf8;
    };
    const Case cases[] = {
        {"plain", true},
        {"\xC4\xB1\xC5\x9F\xC4\x9F", true},  // ışğ
        {"\xF0\x9F\x9A\x9A", true},          // a lorry, four bytes
        {"\xFF", false},
        {"\xC4", false},              // cut short
        {"\xC0\xAF", false},          // overlong "/"
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"a\x80", false},             // a lone continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.text), c.utf8) << testing::PrintToString(c.text);
}

}  // namespace

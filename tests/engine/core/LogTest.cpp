// Outside text made fit for one log line: escaped, bounded, and every language's letters kept.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace th {
namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    std::string logged;
};

TEST(OutsideTextTest, ControlCharactersAndBrokenBytesAreEscaped) {
    const EscapeCase cases[] = {
        {"plain text", "Form upload complete", "Form upload complete"},
        {"line breaks", "a\nb\r\nc", "a\\nb\\r\\nc"},
        {"tab and NUL", std::string("a\tb\0c", 5), "a\\tb\\x00c"},
        {"escape sequence and DEL", "\x1b[2J\x7f", "\\x1B[2J\\x7F"},
        {"a backslash is doubled, so an escape cannot be faked", "\\n", "\\\\n"},
        {"Turkish and other letters", "Kayıt ğüşöç 日本 🚚", "Kayıt ğüşöç 日本 🚚"},
        {"C1 control (NEL)", "a\xc2\x85z", "a\\u0085z"},
        {"line and paragraph separators", "a\xe2\x80\xa8z\xe2\x80\xa9", "a\\u2028z\\u2029"},
        {"a stray continuation byte", "a\x80z", "a\\x80z"},
        {"a truncated sequence at the end", "a\xe2\x80", "a\\xE2\\x80"},
        {"an overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
        {"a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"empty", "", ""},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutsideText(c.text), c.logged);
    }
}

struct BoundCase {
    const char* name;
    std::string text;
    size_t limit;
    std::string logged;
};

TEST(OutsideTextTest, LongTextIsCutWholeCharactersFirstWithAMark) {
    // The limit applies to the escaped text, while the mark reports the bytes received and is
    // added on top. With limit 4, "abc\n" would escape to five characters, so the cut falls after
    // "abc" and the mark says 4 bytes. With limit 10, five two-character escapes fit out of 3000
    // line breaks.
    const BoundCase cases[] = {
        {"exactly at the bound", "abcd", 4, "abcd"},
        {"one byte over", "abcde", 4, "abcd... (cut: 5 bytes in all)"},
        {"an escape is not split", "abc\n", 4, "abc... (cut: 4 bytes in all)"},
        {"a letter is not split", "abcğ", 4, "abc... (cut: 5 bytes in all)"},
        {"the length counts the text as received", std::string(3000, '\n'), 10,
         "\\n\\n\\n\\n\\n... (cut: 3000 bytes in all)"},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutsideText(c.text, c.limit), c.logged);
    }
    // 4 << 20 is 4194304 bytes, the number in the mark. Leaving out the limit must act as
    // kOutsideTextLimit.
    const std::string huge(4 << 20, 'x');
    const std::string logged = OutsideText(huge);
    EXPECT_EQ(logged, std::string(kOutsideTextLimit, 'x') + "... (cut: 4194304 bytes in all)");
}

}  // namespace
}  // namespace th

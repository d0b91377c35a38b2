/*
 * Checks two ways of percent-encoding by tables of input and expected output. UrlEncode is for a
 * single value and escapes every reserved character, while EncodeUri takes a whole address and
 * leaves its structure and existing escapes alone.
 */
#include <gtest/gtest.h>

#include "engine/net/Url.h"

namespace {

struct Encoding {
    const char* input;
    const char* expected;
};

// Text is escaped byte by byte in UTF-8, so one letter can give two or three escapes. A percent
// sign is escaped even before two hex digits: %41 becomes %2541.
TEST(UrlEncode, KeepsUnreservedAndEscapesEverythingElse) {
    const Encoding cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"Ali Veli", "Ali%20Veli"},
        {"a&b=c", "a%26b%3Dc"},
        {"1+1", "1%2B1"},
        {"#tag", "%23tag"},
        {"%", "%25"},
        {"%41", "%2541"},
        {"/?:@!$'()*,;[]", "%2F%3F%3A%40%21%24%27%28%29%2A%2C%3B%5B%5D"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"\t\n\r", "%09%0A%0D"},
        {"ı", "%C4%B1"},
        {"ş", "%C5%9F"},
        {"Şoför Ümit Çağlar İğdır", "%C5%9Eof%C3%B6r%20%C3%9Cmit%20%C3%87a%C4%9Flar%20%C4%B0%C4%9Fd%C4%B1r"},
        {"€", "%E2%82%AC"},
        {"\x7F", "%7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(th::UrlEncode(c.input), c.expected) << "input: " << c.input;
}

TEST(UrlEncode, EscapesEmbeddedNulAndHighBytes) {
    // The length is given because a plain literal would end at the nul.
    EXPECT_EQ(th::UrlEncode(std::string_view("a\0b", 3)), "a%00b");
    EXPECT_EQ(th::UrlEncode("\xFF\x80"), "%FF%80");
}

TEST(EncodeUri, KeepsStructureAndEscapesTheRest) {
    const Encoding cases[] = {
        {"http://h/p?a=1&b=2#f", "http://h/p?a=1&b=2#f"},
        {"http://h/p.php?mode=kayıtol&name=+", "http://h/p.php?mode=kay%C4%B1tol&name=+"},
        {"http://h/a b", "http://h/a%20b"},
        {"http://h/?v=%C4%B1%20%26", "http://h/?v=%C4%B1%20%26"},  // existing escapes stay
        {"http://h/?v=%c4%b1", "http://h/?v=%c4%b1"},
        {"http://h/?v=100%", "http://h/?v=100%25"},  // a lone percent is escaped
        {"http://h/?v=%4", "http://h/?v=%254"},
        {"http://h/?v=%zz", "http://h/?v=%25zz"},
        {"http://h/?x=\"<>\"", "http://h/?x=%22%3C%3E%22"},
        {"http://h/\r\nX: y", "http://h/%0D%0AX:%20y"},
        {"http://[::1]:8080/p", "http://[::1]:8080/p"},
        {"http://u:p@h/!$'()*,;", "http://u:p@h/!$'()*,;"},
    };
    for (const auto& c : cases) EXPECT_EQ(th::EncodeUri(c.input), c.expected) << "input: " << c.input;
}

// A second pass changes nothing because a lone percent becomes %25, itself a valid escape: %4
// turns into %254 and then stays.
TEST(EncodeUri, IsIdempotent) {
    const std::string once = th::EncodeUri("http://h/p?mode=kayıtol&n=+" + th::UrlEncode("a & b ş"));
    EXPECT_EQ(th::EncodeUri(once), once);
}

}  // namespace

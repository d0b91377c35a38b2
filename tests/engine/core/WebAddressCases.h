#pragma once
// The address rule as one table, checked against the rule itself and against each part that applies it
// (OpenURL here, the settings and the HTTP client in the net tests), so that none of them can drift.

#include <string>

namespace th::test {

struct WebAddressCase {
    const char* url;
    bool full;            // kept as a full address (OpenURL, the HTTP client)
    bool base;            // kept as a base address (address settings), trailing slashes already removed
    const char* problem;  // words of the refusal as a full address, or of the base refusal when only that
};

inline constexpr WebAddressCase kWebAddressCases[] = {
    {"http://example.com", true, true, ""},
    {"https://example.com/api", true, true, ""},
    {"HTTP://Example.com", true, true, ""},
    {"HtTpS://example.com", true, true, ""},
    {"http://127.0.0.1:8080", true, true, ""},
    {"http://[::1]:8080", true, true, ""},
    {"https://xn--kzey-lojistik.example:443/p", true, true, ""},
    {"https://example.com/path?q=1", true, false, "a base address has no query"},
    {"https://example.com/#top", true, false, "a base address has no fragment"},
    {"https://example.com?q", true, false, "a base address has no query"},
    {"", false, false, "it is empty"},
    {"http://", false, false, "it names no host"},
    {"https://", false, false, "it names no host"},
    {"http:///etc/passwd", false, false, "it names no host"},
    {"http://?q", false, false, "it names no host"},
    {"http://#f", false, false, "it names no host"},
    {"http://:80/", false, false, "it names no host"},
    {"http://user@host/", false, false, "user-info"},
    {"https://play.google.com@evil.example", false, false, "user-info"},
    {"https://name:secret@example.com", false, false, "user-info"},
    {"http://user@/", false, false, "user-info"},
    {"http://[]/", false, false, "not an IPv6 address"},
    {"http://[::1/", false, false, "not an IPv6 address"},
    {"http://host:0/", false, false, "port"},
    {"http://host:65536/", false, false, "port"},
    {"http://host:80x/", false, false, "port"},
    {"http://host:/", false, false, "port"},
    {"http://exa mple.com/", false, false, "its host holds characters"},
    {"https://evil.example\\@good.example", false, false, "backslash"},
    {"https://example.com/\r\nX: y", false, false, "control character"},
    {"https://example.com/a\nb", false, false, "control character"},
    {"https://example.com/a\tb", false, false, "control character"},
    {"https://example.com/a\x1b[2Jb", false, false, "control character"},
    {"https://example.com/a\x7f", false, false, "control character"},
    {"https://example.com/a\xc2\x85"
     "b",
     false, false, "control character"},  // NEL, a C1 line break
    {"https://example.com/a\xc2\x9f", false, false, "control character"},
    {"https://example.com/caf\xc3\xa9\xc2\xa0x", true, true,
     ""},  // letters and a no-break space are no controls
    {"http:/example.com", false, false, "not an http:// or https:// address"},
    {"http:example.com", false, false, "not an http:// or https:// address"},
    {"file:///etc/passwd", false, false, "not an http:// or https:// address"},
    {"FILE:///etc/passwd", false, false, "not an http:// or https:// address"},
    {"ftp://example.com", false, false, "not an http:// or https:// address"},
    {"javascript:alert(1)", false, false, "not an http:// or https:// address"},
    {"//example.com", false, false, "not an http:// or https:// address"},
    {"example.com", false, false, "not an http:// or https:// address"},
    {" http://example.com", false, false, "not an http:// or https:// address"},
    {"httpx://example.com", false, false, "not an http:// or https:// address"},
};

}  // namespace th::test

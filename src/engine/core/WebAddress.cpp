/*
 * Decides whether a text is an acceptable web address and, if not, returns the first reason found
 * as words. WebAddressProblem scans the whole text for forbidden bytes, checks the scheme, then
 * cuts out the authority, the stretch between "://" and the first "/", "?" or "#".
 * AuthorityProblem splits that into host and port and judges each; the extra limits on base
 * addresses come last. Nothing is stored between calls, and at both levels an empty string means
 * no problem.
 */
#include "engine/core/WebAddress.h"

namespace th {

namespace {

char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsAsciiAlnum(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A registered name or an IPv4 address: letters, digits, "-._~", %XX escapes, and non-ASCII bytes
// (international names in UTF-8). Spaces, quotes and the other delimiters have no business in a host.
bool IsHostName(std::string_view host) {
    for (char c : host) {
        bool ok = IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' ||
                  static_cast<unsigned char>(c) >= 0x80;
        if (!ok) return false;
    }
    return true;
}

// The inside of "[...]": hex digits, colons and the dots of an embedded IPv4 address.
bool IsIpv6Literal(std::string_view inside) {
    if (inside.empty()) return false;
    for (char c : inside)
        if (!IsHexDigit(c) && c != ':' && c != '.') return false;
    return true;
}

bool IsPort(std::string_view port) {
    // Five digits at most keep the value at or below 99999, so the sum cannot overflow. Leading
    // zeros count towards the length: "00080" passes as 80, "000080" does not.
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (char c : port) {
        if (!IsDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

std::string AuthorityProblem(std::string_view authority) {
    // Tested before the split at the first colon; otherwise "name:word@host" would be taken as
    // host "name" with a bad port and get a misleading reason.
    if (authority.find('@') != std::string_view::npos) return "it has a user-info part before the host";
    std::string_view afterHost;
    if (!authority.empty() && authority.front() == '[') {
        // Colons inside the brackets belong to the address, so the port is looked for only after
        // "]". For "[::1]:8080", close is 4, the inside is "::1" and afterHost is ":8080".
        size_t close = authority.find(']');
        if (close == std::string_view::npos || !IsIpv6Literal(authority.substr(1, close - 1)))
            return "its bracketed host is not an IPv6 address";
        afterHost = authority.substr(close + 1);
    } else {
        size_t colon = authority.find(':');
        std::string_view host = authority.substr(0, colon);
        if (host.empty()) return "it names no host";
        if (!IsHostName(host)) return "its host holds characters that no host name has";
        if (colon != std::string_view::npos) afterHost = authority.substr(colon);
    }
    if (afterHost.empty()) return "";
    // A colon with nothing after it, as in "host:", fails here because IsPort refuses empty text.
    if (afterHost.front() != ':' || !IsPort(afterHost.substr(1)))
        return "its port is not a number from 1 to 65535";
    return "";
}

}  // namespace

std::string WebAddressProblem(std::string_view url, AddressKind kind) {
    if (url.empty()) return "it is empty";
    for (size_t i = 0; i < url.size(); ++i) {
        auto byte = static_cast<unsigned char>(url[i]);
        if (byte < 0x20 || byte == 0x7F) return "it holds a control character";
        // U+0080 to U+009F in UTF-8: the C1 controls (NEL among them reads as a line break).
        if (byte == 0xC2 && i + 1 < url.size() && static_cast<unsigned char>(url[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(url[i + 1]) <= 0x9F)
            return "it holds a control character";
        if (url[i] == '\\') return "it holds a backslash";
    }
    size_t schemeEnd = url.find("://");
    std::string scheme;
    if (schemeEnd != std::string_view::npos)
        for (char c : url.substr(0, schemeEnd)) scheme += ToLowerAscii(c);
    // Without "://" the scheme stays empty and is refused here, so schemeEnd + 3 below is never
    // computed from npos.
    if (scheme != "http" && scheme != "https") return "it is not an http:// or https:// address";

    std::string_view rest = url.substr(schemeEnd + 3);
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    if (std::string problem = AuthorityProblem(authority); !problem.empty()) return problem;

    if (kind == AddressKind::Base && authorityEnd != std::string_view::npos) {
        std::string_view tail = rest.substr(authorityEnd);
        if (tail.find('?') != std::string_view::npos) return "a base address has no query (\"?...\")";
        if (tail.find('#') != std::string_view::npos) return "a base address has no fragment (\"#...\")";
    }
    return "";
}

}  // namespace th

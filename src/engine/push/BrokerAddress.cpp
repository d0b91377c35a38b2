#include "engine/push/BrokerAddress.h"

#include <cctype>
#include <charconv>

namespace th {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool IsHostNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool IsIpv6Char(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

}  // namespace

std::string BrokerAddress::Url() const {
    // A host name or IPv4 address holds no colon, so a colon marks IPv6. Without brackets its
    // colons would run into the one before the port.
    bool v6 = host.find(':') != std::string::npos;
    return "mqtt://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<BrokerAddress> ParseBrokerUrl(std::string_view url, std::string& error) {
    constexpr std::string_view kScheme = "mqtt://";
    if (!StartsWithNoCase(url, kScheme)) {
        error = "must begin with mqtt://";
        return std::nullopt;
    }
    std::string_view rest = url.substr(kScheme.size());
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    // Tested before the characters below, so that an address with a login gets this message even
    // when it also holds a slash.
    if (rest.find('@') != std::string_view::npos) {
        error = "must not hold a user name or password";
        return std::nullopt;
    }
    if (rest.find_first_of("/?#") != std::string_view::npos) {
        error = "must be mqtt://HOST:PORT with nothing after the port";
        return std::nullopt;
    }
    BrokerAddress address;
    std::string_view portText;
    if (!rest.empty() && rest.front() == '[') {
        // For "[::1]:1884" `close` is 4, the host is "::1", and what remains is ":1884". A `close`
        // of 1 means "[]".
        size_t close = rest.find(']');
        if (close == std::string_view::npos || close == 1) {
            error = "has an unclosed or empty [IPv6] host";
            return std::nullopt;
        }
        std::string_view host = rest.substr(1, close - 1);
        for (char c : host)
            if (!IsIpv6Char(c)) {
                error = "has a character that cannot stand in an IPv6 address";
                return std::nullopt;
            }
        address.host = std::string(host);
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            error = "must be mqtt://HOST:PORT with nothing after the port";
            return std::nullopt;
        }
        if (!rest.empty()) portText = rest.substr(1);
    } else {
        // Without a colon, substr(0, npos) takes the whole rest as the host. An IPv6 address
        // without brackets fails: "::1" has an empty host, and "fe80::1" leaves ":1" as its port.
        size_t colon = rest.find(':');
        std::string_view host = rest.substr(0, colon);
        if (host.empty()) {
            error = "has no host";
            return std::nullopt;
        }
        for (char c : host)
            if (!IsHostNameChar(c)) {
                error = "has a character that cannot stand in a host name";
                return std::nullopt;
            }
        address.host = std::string(host);
        if (colon != std::string_view::npos) portText = rest.substr(colon + 1);
        if (colon != std::string_view::npos && portText.empty()) {
            error = "has an empty port";
            return std::nullopt;
        }
    }
    // No port text keeps kDefaultPort.
    if (!portText.empty()) {
        int port = 0;
        auto res = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The pointer test refuses trailing characters such as "1883x", the error code an
        // overflow, and the range a 0 or a negative number.
        if (res.ec != std::errc() || res.ptr != portText.data() + portText.size() || port < 1 ||
            port > 65535) {
            error = "has a port that is not a number from 1 to 65535";
            return std::nullopt;
        }
        address.port = port;
    }
    return address;
}

}  // namespace th

#pragma once
// The address of an MQTT broker as settings and command lines give it: "mqtt://HOST[:PORT]", HOST a
// name, an IPv4 address or an IPv6 address in brackets, PORT 1883 when left out. Nothing else may follow
// (a trailing "/" is tolerated); user names and passwords in the address are refused, so that none ends up
// in a settings file or a log.

#include <optional>
#include <string>
#include <string_view>

namespace th {

struct BrokerAddress {
    static constexpr int kDefaultPort = 1883;

    std::string host;  // without brackets
    int port = kDefaultPort;

    // "mqtt://host:port", brackets restored around an IPv6 host.
    std::string Url() const;
};

// nullopt, with what is wrong in `error`, when `url` is not a broker address.
std::optional<BrokerAddress> ParseBrokerUrl(std::string_view url, std::string& error);

}  // namespace th

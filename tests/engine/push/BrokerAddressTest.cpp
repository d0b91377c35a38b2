#include "engine/push/BrokerAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(BrokerAddress, ReadsHostAndPort) {
    struct Case {
        const char* url;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"mqtt://127.0.0.1:1884", "127.0.0.1", 1884},
        {"mqtt://broker.example.com", "broker.example.com", 1883},
        {"MQTT://Broker:65535/", "Broker", 65535},
        {"mqtt://[::1]:2000", "::1", 2000},
        {"mqtt://[::1]", "::1", 1883},
    };
    for (const Case& c : cases) {
        std::string error;
        auto a = th::ParseBrokerUrl(c.url, error);
        ASSERT_TRUE(a) << c.url << ": " << error;
        EXPECT_EQ(a->host, c.host) << c.url;
        EXPECT_EQ(a->port, c.port) << c.url;
    }
    std::string error;
    EXPECT_EQ(th::ParseBrokerUrl("mqtt://[::1]:2000", error)->Url(), "mqtt://[::1]:2000");
}

TEST(BrokerAddress, SaysWhatIsWrong) {
    struct Case {
        const char* url;
        const char* error;
    };
    const Case cases[] = {
        {"", "must begin with mqtt://"},
        {"tcp://host:1883", "must begin with mqtt://"},
        {"mqtt://", "has no host"},
        {"mqtt://:1883", "has no host"},
        {"mqtt://host:", "has an empty port"},
        {"mqtt://host:0", "port"},
        {"mqtt://host:65536", "port"},
        {"mqtt://host:12ab", "port"},
        {"mqtt://user:secret@host:1883", "user name or password"},
        {"mqtt://host:1883/topic", "nothing after the port"},
        {"mqtt://host?x=1", "nothing after the port"},
        {"mqtt://ho st", "host name"},
        {"mqtt://[::1", "IPv6"},
        {"mqtt://[]:1", "IPv6"},
        {"mqtt://[::g]:1", "IPv6"},
        {"mqtt://[::1]x", "nothing after the port"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(th::ParseBrokerUrl(c.url, error)) << c.url;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.url << ": " << error;
        EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    }
}

}  // namespace

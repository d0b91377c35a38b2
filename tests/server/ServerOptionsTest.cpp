/*
 * Checks how a command line becomes server options: each test hands an argument list, without a
 * program name, to ParseServerOptions and reads the result together with the error string. No
 * result plus a message means a bad command line; no result and an empty message means help was
 * asked for.
 */
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

namespace {

using th::server::ParseServerOptions;

TEST(ServerOptions, ReadsEveryOption) {
    std::string error;
    // The bind address and delay differ from the defaults tested below, so ignoring either option
    // would fail here.
    auto o = ParseServerOptions(
        {"--port", "9001", "--broker", "mqtt://127.0.0.1:1883", "--data", "/tmp/x", "--push-delay", "0.5",
         "--bind", "0.0.0.0", "--push-sender", "Yard", "--push-text", "Hello", "--threads", "4"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->port, 9001);
    EXPECT_EQ(o->brokerUrl, "mqtt://127.0.0.1:1883");
    EXPECT_EQ(o->dataDir, "/tmp/x");
    EXPECT_DOUBLE_EQ(o->pushDelaySeconds, 0.5);
    EXPECT_EQ(o->bindAddress, "0.0.0.0");
    EXPECT_EQ(o->pushSender, "Yard");
    EXPECT_EQ(o->pushText, "Hello");
    EXPECT_EQ(o->threads, 4);
}

TEST(ServerOptions, DefaultsToLoopbackAndFiveSeconds) {
    std::string error;
    auto o = ParseServerOptions({"--data", "d"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->bindAddress, "127.0.0.1");
    EXPECT_DOUBLE_EQ(o->pushDelaySeconds, 5);
    EXPECT_TRUE(o->brokerUrl.empty());
}

TEST(ServerOptions, NamesWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // 70000 exceeds the largest TCP port, 65535; "80x" catches a parser that stops at the first
    // non-digit; "nan" compares false with both bounds, so a plain out-of-range test would let it
    // through.
    const Case cases[] = {
        {{}, "--data"},
        {{"--data"}, "--data needs a value"},
        {{"--data", "d", "--port", "70000"}, "--port"},
        {{"--data", "d", "--port", "80x"}, "--port"},
        {{"--data", "d", "--push-delay", "-1"}, "--push-delay"},
        {{"--data", "d", "--push-delay", "nan"}, "--push-delay"},
        {{"--data", "d", "--push-delay", "3601"}, "--push-delay"},
        {{"--data", "d", "--threads", "0"}, "--threads"},
        {{"--data", "d", "--colour", "red"}, "unknown option --colour"},
        {{"stray"}, "unexpected argument stray"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseServerOptions(c.args, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(ServerOptions, HelpIsNotAnError) {
    // Starts non-empty to prove that the parser clears it.
    std::string error = "x";
    EXPECT_FALSE(ParseServerOptions({"--help"}, error));
    EXPECT_TRUE(error.empty());
}

}  // namespace

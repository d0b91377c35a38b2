// The browser launcher with real programs in xdg-open's place: one that records what it was given and
// exits with a chosen status, and one that does not exist.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/net/BrowserLauncher.h"

namespace {

namespace fs = std::filesystem;

class BrowserLauncherTest : public ::testing::Test {
protected:
    BrowserLauncherTest() {
        std::string pattern = (fs::temp_directory_path() / "timberhaul-browser-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        dir = pattern;
    }
    ~BrowserLauncherTest() override { fs::remove_all(dir); }

    // A stand-in for xdg-open that writes its argument count and arguments, one a line, then exits.
    fs::path Program(int exitStatus) {
        const fs::path program = dir / ("open-" + std::to_string(exitStatus));
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << (dir / "args").string()
                               << "'\nexit " << exitStatus << "\n";
        chmod(program.c_str(), 0755);
        return program;
    }
    std::string Args() {
        std::ifstream in(dir / "args");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void ReapAll(th::BrowserLauncher& launcher) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (launcher.Running() > 0 && std::chrono::steady_clock::now() < giveUp) {
            launcher.Reap();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(launcher.Running(), 0u);
    }

    fs::path dir;
    th::Log log{false};
};

// No shell: the address arrives as one argument, whatever it holds.
TEST_F(BrowserLauncherTest, HandsTheAddressOverAsOneArgument) {
    th::BrowserLauncher launcher(log, Program(0).string());
    const std::string url = "https://example.com/store?id=a&b=$(touch x);c='d' e";
    EXPECT_TRUE(launcher.Open(url));
    ReapAll(launcher);
    EXPECT_EQ(Args(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir / "x"));
    for (const auto& line : log.TakeCaptured()) ADD_FAILURE() << line.text;
}

TEST_F(BrowserLauncherTest, AFailedLaunchIsLogged) {
    {
        th::BrowserLauncher launcher(log, Program(3).string());
        EXPECT_TRUE(launcher.Open("https://example.com/"));
        ReapAll(launcher);
        EXPECT_TRUE(log.Contains("could not open an address (exit 3: a required tool could not be found"));
    }
    th::BrowserLauncher missing(log, (dir / "xdg-open").string());
    EXPECT_FALSE(missing.Open("https://example.com/"));
    EXPECT_TRUE(log.Contains("cannot start"));
    EXPECT_TRUE(log.Contains("xdg-utils"));
}

TEST_F(BrowserLauncherTest, AddressesWithControlCharactersAreNeverHandedOn) {
    th::BrowserLauncher launcher(log, Program(0).string());
    const std::string urls[] = {std::string("https://example.com/a\0b", 23), "https://example.com/a\nb",
                                "https://example.com/a\r\nb", "https://example.com/\xc2\x85",
                                "file:///etc/passwd"};
    for (const std::string& url : urls) EXPECT_FALSE(launcher.Open(url));
    EXPECT_EQ(launcher.Running(), 0u);
    EXPECT_FALSE(fs::exists(dir / "args"));
    EXPECT_TRUE(log.Contains("refused to open an address: it holds a control character"));
}

}  // namespace

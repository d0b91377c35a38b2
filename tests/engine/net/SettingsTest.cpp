#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <sys/stat.h>

#include "engine/core/Log.h"
#include "engine/net/Settings.h"

namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        std::random_device seed;
        dir_ = fs::temp_directory_path() / ("timberhaul-settings-" + std::to_string(seed()));
        fs::create_directories(dir_);
    }
    ~SettingsTest() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path Write(const std::string& text) {
        fs::path file = dir_ / "settings.json";
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    std::vector<th::LogLine> Lines(th::LogLevel level) {
        std::vector<th::LogLine> out;
        for (auto& line : log.PeekCaptured())
            if (line.level == level) out.push_back(line);
        return out;
    }

    void ExpectDefaults(const th::Settings& s) {
        EXPECT_EQ(s.Get("appStoreUrl"), "https://play.google.com");
        for (auto key : th::Settings::Keys()) {
            EXPECT_FALSE(s.Has(key)) << key;
            if (key != "appStoreUrl") {
                EXPECT_EQ(s.Get(key), "") << key;
            }
        }
    }

    th::Log log{false};
    fs::path dir_;
};

TEST_F(SettingsTest, KnowsItsKeys) {
    std::vector<std::string_view> expected = {
        "registrationBaseUrl", "appStoreUrl",    "notificationServerUrl",
        "adServerUrl",         "pushBrokerUrl",  "interstitialAdUnitId",
        "rewardedAdUnitId",    "bannerAdUnitId", "topBannerAdUnitId"};
    EXPECT_EQ(th::Settings::Keys(), expected);
    ExpectDefaults(th::Settings());
    EXPECT_EQ(th::Settings().Get("noSuchKey"), "");
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndOneInfoLine) {
    auto s = th::Settings::Load(dir_ / "settings.json", log);
    ExpectDefaults(s);
    auto lines = log.PeekCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, th::LogLevel::Info);
    EXPECT_NE(lines[0].text.find("settings.json"), std::string::npos) << lines[0].text;
}

TEST_F(SettingsTest, ValidFileSetsEveryKey) {
    auto s = th::Settings::Load(Write(R"({
  // the maker's own services
  "registrationBaseUrl": "https://reg.example.com",
  "appStoreUrl": "https://store.example.com",
  "notificationServerUrl": "http://push.example.com:8080",
  "adServerUrl": "http://ads.example.com:8080/ads/vast/",
  "pushBrokerUrl": "mqtt://broker.example.com:1883",
  "interstitialAdUnitId": "ca-app-pub-1/1",
  "rewardedAdUnitId": "ca-app-pub-1/2",
  "bannerAdUnitId": "ca-app-pub-1/3",
  "topBannerAdUnitId": "ca-app-pub-1/4"
})"),
                                log);
    EXPECT_EQ(s.Get("registrationBaseUrl"), "https://reg.example.com");
    EXPECT_EQ(s.Get("appStoreUrl"), "https://store.example.com");
    EXPECT_EQ(s.Get("notificationServerUrl"), "http://push.example.com:8080");
    EXPECT_EQ(s.Get("pushBrokerUrl"), "mqtt://broker.example.com:1883");
    EXPECT_EQ(s.Get("interstitialAdUnitId"), "ca-app-pub-1/1");
    EXPECT_EQ(s.Get("rewardedAdUnitId"), "ca-app-pub-1/2");
    EXPECT_EQ(s.Get("bannerAdUnitId"), "ca-app-pub-1/3");
    EXPECT_EQ(s.Get("topBannerAdUnitId"), "ca-app-pub-1/4");
    // The ad server's address keeps its path; only the trailing slash goes.
    EXPECT_EQ(s.Get("adServerUrl"), "http://ads.example.com:8080/ads/vast");
    for (auto key : th::Settings::Keys()) EXPECT_TRUE(s.Has(key)) << key;
    EXPECT_TRUE(Lines(th::LogLevel::Warning).empty());
    EXPECT_TRUE(Lines(th::LogLevel::Error).empty());
}

TEST_F(SettingsTest, PartialFileKeepsOtherDefaults) {
    auto s = th::Settings::Load(Write(R"({"registrationBaseUrl": "https://reg.example.com"})"), log);
    EXPECT_TRUE(s.Has("registrationBaseUrl"));
    EXPECT_FALSE(s.Has("appStoreUrl"));
    EXPECT_EQ(s.Get("appStoreUrl"), "https://play.google.com");
    EXPECT_EQ(s.Get("bannerAdUnitId"), "");
}

TEST_F(SettingsTest, MalformedFileIsReportedWithLineAndColumn) {
    struct Case {
        const char* text;
        const char* position;
    };
    const Case cases[] = {
        {"{\n  \"appStoreUrl\": \"https://a.example\",\n  \"registrationBaseUrl\" \"x\"\n}",
         "settings.json:3:27: "},
        {"{\n  \"appStoreUrl\": \"https://a.example\",\n  \"bannerAdUnitId\": ,\n}", "settings.json:3:21: "},
        {"{\n  \"a\": tru\n}", "settings.json:2:11: "},
        {"{\"appStoreUrl\": \"https://a.example\"", "settings.json:1:36: "},
        {"", "settings.json:1:1: "},
    };
    for (const auto& c : cases) {
        log.TakeCaptured();
        auto s = th::Settings::Load(Write(c.text), log);
        SCOPED_TRACE(c.text);
        ExpectDefaults(s);
        auto errors = Lines(th::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find(c.position), std::string::npos) << errors[0].text;
        EXPECT_EQ(errors[0].text.find("json.exception"), std::string::npos) << errors[0].text;
    }
}

// Whatever stands where settings.json should be, the game starts on the defaults and says why.
TEST_F(SettingsTest, AFileThatCannotBeReadGivesTheDefaultsAndAnErrorWithTheReason) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, "it is a folder"},
        {"a pipe nobody writes to", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "it is a pipe"},
        {"a file beyond the bound",
         [](const fs::path& f) {
             std::ofstream(f) << "{\"appStoreUrl\": \"" << std::string(2 << 20, 'a') << "\"}";
         },
         "it is larger than 1048576 bytes"},
        {"a link to itself", [](const fs::path& f) { fs::create_symlink(f, f); },
         "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / "settings.json";
        fs::remove_all(file);
        c.make(file);
        log.TakeCaptured();
        ExpectDefaults(th::Settings::Load(file, log));
        auto errors = Lines(th::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text.rfind(file.string() + ": cannot be read (", 0), 0u) << errors[0].text;
        EXPECT_NE(errors[0].text.find(c.reason), std::string::npos) << errors[0].text;
        EXPECT_NE(errors[0].text.find("using the defaults"), std::string::npos) << errors[0].text;
        fs::remove_all(file);
    }
}

TEST_F(SettingsTest, TopLevelThatIsNotAnObjectGivesDefaults) {
    for (const char* text : {"[]", "\"https://a.example\"", "42", "null"}) {
        log.TakeCaptured();
        ExpectDefaults(th::Settings::Load(Write(text), log));
        EXPECT_EQ(Lines(th::LogLevel::Error).size(), 1u) << text;
    }
}

TEST_F(SettingsTest, WrongTypeIsWarnedAndTheRestApplies) {
    auto s = th::Settings::Load(Write(R"({
  "registrationBaseUrl": 42,
  "appStoreUrl": null,
  "rewardedAdUnitId": ["x"],
  "interstitialAdUnitId": {"id": "x"},
  "bannerAdUnitId": true,
  "notificationServerUrl": "https://push.example.com"
})"),
                                log);
    EXPECT_EQ(s.Get("notificationServerUrl"), "https://push.example.com");
    EXPECT_FALSE(s.Has("registrationBaseUrl"));
    EXPECT_EQ(s.Get("appStoreUrl"), "https://play.google.com");
    EXPECT_EQ(s.Get("rewardedAdUnitId"), "");
    auto warnings = Lines(th::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 5u);
    for (const char* key : {"registrationBaseUrl", "appStoreUrl", "rewardedAdUnitId", "interstitialAdUnitId",
                            "bannerAdUnitId"}) {
        bool named = false;
        for (const auto& w : warnings)
            named |= w.text.find(std::string("\"") + key + "\"") != std::string::npos;
        EXPECT_TRUE(named) << key;
    }
    EXPECT_TRUE(Lines(th::LogLevel::Error).empty());
}

TEST_F(SettingsTest, UnknownKeyIsWarnedAndTheRestApplies) {
    auto s = th::Settings::Load(
        Write(R"({"registrationBaseURL": "https://typo.example", "bannerAdUnitId": "b"})"), log);
    EXPECT_FALSE(s.Has("registrationBaseUrl"));
    EXPECT_EQ(s.Get("registrationBaseURL"), "");
    EXPECT_EQ(s.Get("bannerAdUnitId"), "b");
    auto warnings = Lines(th::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find("\"registrationBaseURL\""), std::string::npos) << warnings[0].text;
}

TEST_F(SettingsTest, AddressesLoseTrailingSlashesAndMustBeHttp) {
    struct Case {
        const char* value;
        const char* read;  // nullptr: refused with a warning, default kept
    };
    const Case cases[] = {
        {"https://store.example.com/", "https://store.example.com"},
        {"https://store.example.com//", "https://store.example.com"},
        {"https://store.example.com", "https://store.example.com"},
        {"http://10.0.0.2:8080/", "http://10.0.0.2:8080"},
        {"file:///etc/passwd", nullptr},
        {"ftp://store.example.com", nullptr},
        {"store.example.com", nullptr},
        {"https:///", nullptr},
    };
    for (const auto& c : cases) {
        log.TakeCaptured();
        auto s = th::Settings::Load(Write(std::string(R"({"appStoreUrl": ")") + c.value +
                                          R"(", "registrationBaseUrl": ")" + c.value + "\"}"),
                                    log);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(s.Get("appStoreUrl"), c.read ? c.read : "https://play.google.com");
        EXPECT_EQ(s.Get("registrationBaseUrl"), c.read ? c.read : "");
        EXPECT_EQ(s.Has("registrationBaseUrl"), c.read != nullptr);
        EXPECT_EQ(Lines(th::LogLevel::Warning).size(), c.read ? 0u : 2u);
    }
}

TEST_F(SettingsTest, BrokerAddressMustBeMqtt) {
    struct Case {
        const char* value;
        bool taken;
    };
    const Case cases[] = {
        {"mqtt://127.0.0.1:1883", true},
        {"MQTT://broker.example.com", true},
        {"http://broker.example.com:1883", false},
        {"broker.example.com:1883", false},
        {"mqtt://", false},
    };
    for (const auto& c : cases) {
        log.TakeCaptured();
        auto s = th::Settings::Load(Write(std::string(R"({"pushBrokerUrl": ")") + c.value + "\"}"), log);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(s.Has("pushBrokerUrl"), c.taken);
        EXPECT_EQ(s.Get("pushBrokerUrl"), c.taken ? c.value : "");
        auto warnings = Lines(th::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), c.taken ? 0u : 1u);
        if (!c.taken) {
            EXPECT_NE(warnings[0].text.find("\"pushBrokerUrl\""), std::string::npos);
        }
    }
}

TEST_F(SettingsTest, ALaterFileOverridesOnlyTheKeysItSets) {
    auto player = th::Settings::Load(Write(R"({"appStoreUrl": "https://store.example.com",
                                                "registrationBaseUrl": "https://reg.example.com"})"),
                                     log);
    auto local = th::Settings::Load(Write(R"({"registrationBaseUrl": "http://127.0.0.1:8080",
                                               "pushBrokerUrl": "mqtt://127.0.0.1:1883"})"),
                                    log);
    player.Apply(local);
    EXPECT_EQ(player.Get("appStoreUrl"), "https://store.example.com");
    EXPECT_EQ(player.Get("registrationBaseUrl"), "http://127.0.0.1:8080");
    EXPECT_EQ(player.Get("pushBrokerUrl"), "mqtt://127.0.0.1:1883");
    EXPECT_FALSE(player.Has("bannerAdUnitId"));
}

TEST_F(SettingsTest, EmptyValueReadsAsUnset) {
    auto s = th::Settings::Load(
        Write(R"({"appStoreUrl": "", "registrationBaseUrl": "", "bannerAdUnitId": ""})"), log);
    ExpectDefaults(s);
    EXPECT_TRUE(Lines(th::LogLevel::Warning).empty());
}

}  // namespace

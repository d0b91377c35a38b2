/*
 * Checks how th::Settings reads a JSON file against a table of keys: which values are taken, which
 * fall back to the defaults, and what is logged. The fixture gives each test a temporary folder
 * and a log; a test usually writes settings.json, loads it, then compares Get and Has with the log
 * lines of one level. A missing file is an info line, a file unusable as a whole is one error, and
 * a single bad key or value is a warning while the rest applies. Tests that loop over cases share
 * one log, so each round must drain it before loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <sys/stat.h>

#include "../core/WebAddressCases.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/net/Settings.h"

namespace {

using th::Json;
namespace fs = std::filesystem;

// The engine knows no setting of its own: these tests bring a table of the same shape as the game's.
std::vector<th::SettingKey> Keys() {
    using K = th::SettingKey::Kind;
    // The second field is the default and the third picks the rule a value must pass. Only
    // storeUrl has a default that is not empty, so it shows whether a refused value falls back or
    // just turns empty.
    return {{"serviceUrl", "", K::BaseAddress}, {"storeUrl", "https://store.example", K::BaseAddress},
            {"pushUrl", "", K::Address},        {"fullUnitId", "", K::Text},
            {"rewardUnitId", "", K::Text},      {"bannerUnitId", "", K::Text},
            {"brokerUrl", "", K::BrokerAddress}};
}

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        std::random_device seed;
        dir_ = fs::temp_directory_path() / ("timberhaul-settings-" + std::to_string(seed()));
        fs::create_directories(dir_);
    }
    ~SettingsTest() override {
        std::error_code ec;
        // The error_code overload does not throw when removal fails; an exception leaving a
        // destructor would end the test program.
        fs::remove_all(dir_, ec);
    }

    fs::path Write(const std::string& text) {
        fs::path file = dir_ / "settings.json";
        // The temporary stream closes at the end of this statement, so the text is written out
        // before a test loads it. Binary mode leaves line breaks untouched, and a second call
        // replaces the earlier text.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    th::Settings Load(const fs::path& file, th::Log& to) { return th::Settings::Load(file, Keys(), to); }

    std::vector<th::LogLine> Lines(th::LogLevel level) {
        std::vector<th::LogLine> out;
        for (auto& line : log.PeekCaptured())
            if (line.level == level) out.push_back(line);
        return out;
    }

    // Has tells whether the file set a key, Get which value applies. They differ for storeUrl: Has
    // is false though Get returns the default.
    void ExpectDefaults(const th::Settings& s) {
        EXPECT_EQ(s.Get("storeUrl"), "https://store.example");
        for (auto key : s.Keys()) {
            EXPECT_FALSE(s.Has(key)) << key;
            if (key != "storeUrl") {
                EXPECT_EQ(s.Get(key), "") << key;
            }
        }
    }

    th::Log log{false};
    fs::path dir_;
};

TEST_F(SettingsTest, KnowsItsKeys) {
    std::vector<std::string_view> expected = {"serviceUrl",   "storeUrl",     "pushUrl",  "fullUnitId",
                                              "rewardUnitId", "bannerUnitId", "brokerUrl"};
    EXPECT_EQ(th::Settings(Keys()).Keys(), expected);
    ExpectDefaults(th::Settings(Keys()));
    EXPECT_EQ(th::Settings(Keys()).Get("noSuchKey"), "");
    EXPECT_EQ(th::Settings().Get("storeUrl"), "");
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndOneInfoLine) {
    // No Write comes first, so the path names nothing. The lines are counted whatever their level,
    // which rules out a warning beside the info line.
    auto s = Load(dir_ / "settings.json", log);
    ExpectDefaults(s);
    auto lines = log.PeekCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, th::LogLevel::Info);
    EXPECT_NE(lines[0].text.find("settings.json"), std::string::npos) << lines[0].text;
}

TEST_F(SettingsTest, ValidFileSetsEveryKey) {
    // The comment inside the text belongs to the test: the loader must accept it, though strict
    // JSON has no comments.
    auto s = Load(Write(R"({
  // the maker's own services
  "serviceUrl": "https://reg.example.com",
  "storeUrl": "https://store.example.com",
  "pushUrl": "http://push.example.com:8080",
  "fullUnitId": "ca-app-pub-1/1",
  "rewardUnitId": "ca-app-pub-1/2",
  "bannerUnitId": "ca-app-pub-1/3",
  "brokerUrl": "mqtt://broker.example.com:1883"
})"),
                  log);
    EXPECT_EQ(s.Get("serviceUrl"), "https://reg.example.com");
    EXPECT_EQ(s.Get("storeUrl"), "https://store.example.com");
    EXPECT_EQ(s.Get("pushUrl"), "http://push.example.com:8080");
    EXPECT_EQ(s.Get("fullUnitId"), "ca-app-pub-1/1");
    EXPECT_EQ(s.Get("rewardUnitId"), "ca-app-pub-1/2");
    EXPECT_EQ(s.Get("bannerUnitId"), "ca-app-pub-1/3");
    EXPECT_EQ(s.Get("brokerUrl"), "mqtt://broker.example.com:1883");
    for (auto key : s.Keys()) EXPECT_TRUE(s.Has(key)) << key;
    EXPECT_TRUE(Lines(th::LogLevel::Warning).empty());
    EXPECT_TRUE(Lines(th::LogLevel::Error).empty());
}

TEST_F(SettingsTest, PartialFileKeepsOtherDefaults) {
    auto s = Load(Write(R"({"serviceUrl": "https://reg.example.com"})"), log);
    EXPECT_TRUE(s.Has("serviceUrl"));
    EXPECT_FALSE(s.Has("storeUrl"));
    EXPECT_EQ(s.Get("storeUrl"), "https://store.example");
    EXPECT_EQ(s.Get("bannerUnitId"), "");
}

TEST_F(SettingsTest, MalformedFileIsReportedWithLineAndColumn) {
    struct Case {
        const char* text;
        const char* position;
    };
    // Columns count from 1 and mark where parsing gave up. In the first case the key fills columns
    // 3 to 14 and the unexpected "x" 16 to 18, so the place is its last character, 18. The word
    // tru fills 8 to 10 and fails at the line break, 11. The unclosed object is 32 characters long
    // and fails one past its end, at 33.
    const Case cases[] = {
        {"{\n  \"storeUrl\": \"https://a.example\",\n  \"serviceUrl\" \"x\"\n}", "settings.json:3:18: "},
        {"{\n  \"storeUrl\": \"https://a.example\",\n  \"bannerUnitId\": ,\n}", "settings.json:3:19: "},
        {"{\n  \"a\": tru\n}", "settings.json:2:11: "},
        {"{\"storeUrl\": \"https://a.example\"", "settings.json:1:33: "},
        {"", "settings.json:1:1: "},
    };
    for (const auto& c : cases) {
        // Drops the lines of the round before, so the count below holds for this text alone.
        log.TakeCaptured();
        auto s = Load(Write(c.text), log);
        SCOPED_TRACE(c.text);
        ExpectDefaults(s);
        auto errors = Lines(th::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find(c.position), std::string::npos) << errors[0].text;
        EXPECT_EQ(errors[0].text.find("json.exception"), std::string::npos) << errors[0].text;
    }
}

TEST_F(SettingsTest, TopLevelThatIsNotAnObjectGivesDefaults) {
    for (const char* text : {"[]", "\"https://a.example\"", "42", "null"}) {
        log.TakeCaptured();
        ExpectDefaults(Load(Write(text), log));
        EXPECT_EQ(Lines(th::LogLevel::Error).size(), 1u) << text;
    }
}

// null counts as a wrong type and is warned about, unlike an empty string, which passes silently
// as unset. Five of the six values are bad, hence five warnings, and pushUrl must still be taken.
TEST_F(SettingsTest, WrongTypeIsWarnedAndTheRestApplies) {
    auto s = Load(Write(R"({
  "serviceUrl": 42,
  "storeUrl": null,
  "rewardUnitId": ["x"],
  "fullUnitId": {"id": "x"},
  "bannerUnitId": true,
  "pushUrl": "https://push.example.com"
})"),
                  log);
    EXPECT_EQ(s.Get("pushUrl"), "https://push.example.com");
    EXPECT_FALSE(s.Has("serviceUrl"));
    EXPECT_EQ(s.Get("storeUrl"), "https://store.example");
    EXPECT_EQ(s.Get("rewardUnitId"), "");
    auto warnings = Lines(th::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 5u);
    for (const char* key : {"serviceUrl", "storeUrl", "rewardUnitId", "fullUnitId", "bannerUnitId"}) {
        bool named = false;
        for (const auto& w : warnings)
            named |= w.text.find(std::string("\"") + key + "\"") != std::string::npos;
        EXPECT_TRUE(named) << key;
    }
    EXPECT_TRUE(Lines(th::LogLevel::Error).empty());
}

TEST_F(SettingsTest, UnknownKeyIsWarnedAndTheRestApplies) {
    // Key names are matched by case, so serviceURL neither sets serviceUrl nor can be read back
    // under its own spelling.
    auto s = Load(Write(R"({"serviceURL": "https://typo.example", "bannerUnitId": "b"})"), log);
    EXPECT_FALSE(s.Has("serviceUrl"));
    EXPECT_EQ(s.Get("serviceURL"), "");
    EXPECT_EQ(s.Get("bannerUnitId"), "b");
    auto warnings = Lines(th::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find("\"serviceURL\""), std::string::npos) << warnings[0].text;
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
        {"http://ads.example.com:8080/ads/vast/", "http://ads.example.com:8080/ads/vast"},  // a path stays
        {"file:///etc/passwd", nullptr},
        {"ftp://store.example.com", nullptr},
        {"store.example.com", nullptr},
        {"https:///", nullptr},
    };
    for (const auto& c : cases) {
        log.TakeCaptured();
        // The same value goes under two base address keys, one with a default and one without. A
        // refusal therefore gives two warnings, and storeUrl falls back while serviceUrl stays
        // empty.
        auto s = Load(
            Write(std::string(R"({"storeUrl": ")") + c.value + R"(", "serviceUrl": ")" + c.value + "\"}"),
            log);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(s.Get("storeUrl"), c.read ? c.read : "https://store.example");
        EXPECT_EQ(s.Get("serviceUrl"), c.read ? c.read : "");
        EXPECT_EQ(s.Has("serviceUrl"), c.read != nullptr);
        EXPECT_EQ(Lines(th::LogLevel::Warning).size(), c.read ? 0u : 2u);
    }
}

// serviceUrl is a base address, pushUrl a whole one.
TEST_F(SettingsTest, AddressSettingsFollowTheAddressRule) {
    for (const auto& c : th::test::kWebAddressCases) {
        if (std::string(c.url).empty()) continue;  // an empty value reads as unset, with no warning
        SCOPED_TRACE(c.url);
        log.TakeCaptured();
        Json value = c.url;  // escapes the backslash and the control characters
        auto s = Load(Write("{\"serviceUrl\": " + value.dump() + ", \"pushUrl\": " + value.dump() +
                            ", \"bannerUnitId\": \"b\"}"),
                      log);
        EXPECT_EQ(s.Has("serviceUrl"), c.base);
        EXPECT_EQ(s.Has("pushUrl"), c.full);
        EXPECT_EQ(s.Get("bannerUnitId"), "b");
        auto warnings = Lines(th::LogLevel::Warning);
        // Each key that refuses the address adds one warning: an address good as a whole but not
        // as a base gives 1 + 0, one bad as both gives 1 + 1.
        ASSERT_EQ(warnings.size(), (c.base ? 0u : 1u) + (c.full ? 0u : 1u));
        for (const auto& w : warnings) {
            EXPECT_NE(w.text.find("\" refused: "), std::string::npos) << w.text;
            // "http://" loses its slashes before the rule sees it.
            if (!c.full && std::string(c.url).back() != '/') {
                // Reached only when the whole address is bad too; for one refused merely as a
                // base, the reason is not compared.
                EXPECT_NE(w.text.find(c.problem), std::string::npos) << w.text;
            }
        }
    }
}

TEST_F(SettingsTest, HostileFilesGiveTheDefaultsWithAPlace) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Both numbers are well formed but too large for a double, and the place is their last
    // character, column 18 or 19. In the deep case the object is level 1 and the first bracket, at
    // column 14, is level 2, so the 256th bracket, at 14 + 255 = 269, is level 257 and one too
    // deep. In the last case the byte C3 at column 15 opens a two-byte UTF-8 sequence which the
    // byte at 16 does not continue.
    const Case cases[] = {
        {R"({"storeUrl": 1e400})", "settings.json:1:18: number out of range: 1e400"},
        {R"({"storeUrl": -1e400})", "settings.json:1:19: number out of range: -1e400"},
        {"{\"storeUrl\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "settings.json:1:269: nested deeper than 256 levels"},
        {"{\"storeUrl\": \"\xC3\x28\"}", "settings.json:1:16: malformed JSON: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        log.TakeCaptured();
        ExpectDefaults(Load(Write(c.text), log));
        auto errors = Lines(th::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find(c.message), std::string::npos) << errors[0].text;
    }
}

// Whatever stands where settings.json should be, the game starts on the defaults and says why.
TEST_F(SettingsTest, AFileThatCannotBeReadGivesTheDefaultsAndAnErrorWithTheReason) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    // A plain read would fail on some of these and hang on the pipe, since opening one for reading
    // waits until somebody opens it for writing.
    const Case cases[] = {
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, "it is a folder"},
        {"a pipe nobody writes to", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "it is a pipe"},
        {"a file beyond the bound",
         [](const fs::path& f) {
             // 2 << 20 is 2097152 letters, about twice the bound, in otherwise valid JSON, so only
             // the size can be refused.
             std::ofstream(f) << "{\"storeUrl\": \"" << std::string(2 << 20, 'a') << "\"}";
         },
         "it is larger than 1048576 bytes"},
        {"a link to itself", [](const fs::path& f) { fs::create_symlink(f, f); },
         "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / "settings.json";
        // Making a pipe or a link fails if the path is taken. remove_all also clears a filled
        // folder, and removes a link without following it.
        fs::remove_all(file);
        c.make(file);
        log.TakeCaptured();
        ExpectDefaults(Load(file, log));
        auto errors = Lines(th::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text.rfind(file.string() + ": cannot be read (", 0), 0u) << errors[0].text;
        EXPECT_NE(errors[0].text.find(c.reason), std::string::npos) << errors[0].text;
        EXPECT_NE(errors[0].text.find("using the defaults"), std::string::npos) << errors[0].text;
        fs::remove_all(file);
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
        auto s = Load(Write(std::string(R"({"brokerUrl": ")") + c.value + "\"}"), log);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(s.Has("brokerUrl"), c.taken);
        EXPECT_EQ(s.Get("brokerUrl"), c.taken ? c.value : "");
        auto warnings = Lines(th::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), c.taken ? 0u : 1u);
        if (!c.taken) {
            EXPECT_NE(warnings[0].text.find("\"brokerUrl\""), std::string::npos);
        }
    }
}

TEST_F(SettingsTest, ALaterFileOverridesOnlyTheKeysItSets) {
    auto player = Load(Write(R"({"storeUrl": "https://store.example.com",
                                 "serviceUrl": "https://reg.example.com"})"),
                       log);
    auto local =
        Load(Write(R"({"serviceUrl": "http://127.0.0.1:8080", "brokerUrl": "mqtt://127.0.0.1:1883"})"), log);
    // Only keys the second file set are carried over. local.Get("storeUrl") would give the table's
    // default, yet player keeps its own address, while serviceUrl, set in both, takes the later
    // value. Both files were written to the same path, so player must hold its values from its own
    // Load.
    player.Apply(local);
    EXPECT_EQ(player.Get("storeUrl"), "https://store.example.com");
    EXPECT_EQ(player.Get("serviceUrl"), "http://127.0.0.1:8080");
    EXPECT_EQ(player.Get("brokerUrl"), "mqtt://127.0.0.1:1883");
    EXPECT_FALSE(player.Has("bannerUnitId"));
}

TEST_F(SettingsTest, EmptyValueReadsAsUnset) {
    // An empty storeUrl does not blank the default, and the address rules do not complain about
    // empty text.
    auto s = Load(Write(R"({"storeUrl": "", "serviceUrl": "", "bannerUnitId": ""})"), log);
    ExpectDefaults(s);
    EXPECT_TRUE(Lines(th::LogLevel::Warning).empty());
}

}  // namespace

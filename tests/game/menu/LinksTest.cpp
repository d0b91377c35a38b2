/*
 * Presses the link buttons of the settings panel, lets game time run and checks the money paid,
 * the flags saved and the addresses opened. Each test loads the panel and runs a frame before its
 * first press. Results are read back from the saved preferences and the engine's list of opened
 * addresses.
 */
#include <string>
#include <vector>

#include "game/GameTestSupport.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

constexpr const char* kMain = "Canvas/EnteringPanel/";

class LinksTest : public GameTest {
protected:
    int32_t Money() { return prefs().GetInt(keys::kDolar); }
};

TEST_F(LinksTest, ASocialLinkPays5000After5SecondsOncePerEntityName) {
    prefs().SetInt(keys::kDolar, 1200);
    LoadFile("settings_panel.json");
    Frames(1);
    ASSERT_TRUE(Press(std::string(kMain) + "Facebook"));
    EXPECT_EQ(engine->openedUrls(), std::vector<std::string>{"https://www.facebook.com/timberhaul"});
    // Brackets the 5-second delay: nothing is paid at 4.9 s, and by 5.1 s 1200 + 5000 = 6200 is
    // saved.
    Seconds(4.9f);
    EXPECT_EQ(Money(), 1200);
    Seconds(0.2f);
    EXPECT_EQ(Money(), 6200);
    // The flag's key starts with the entity's name, not its path, so Footer/Facebook below shares
    // it.
    EXPECT_EQ(prefs().GetInt("Facebookalındı"), 1);

    // Again, and the other entity of the same name: the page opens, nothing more is paid.
    ASSERT_TRUE(Press(std::string(kMain) + "Facebook"));
    ASSERT_TRUE(Press(std::string(kMain) + "Footer/Facebook"));
    Seconds(6);
    EXPECT_EQ(Money(), 6200);
    EXPECT_EQ(engine->openedUrls().size(), 3u);

    // A link with another name pays once more.
    ASSERT_TRUE(Press(std::string(kMain) + "Instagram"));
    Seconds(5.1f);
    EXPECT_EQ(Money(), 11200);
    EXPECT_EQ(prefs().GetInt("Instagramalındı"), 1);
}

TEST_F(LinksTest, LeavingTheMenuWithin5SecondsDropsThePendingReward) {
    LoadFile("settings_panel.json");
    Frames(1);
    ASSERT_TRUE(Press(std::string(kMain) + "Instagram"));
    Seconds(3);
    // Loading the panel again stands for leaving the menu. With 3 s already run, a surviving
    // reward would pay 2 s into the next 6.
    LoadFile("settings_panel.json");
    Seconds(6);
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(prefs().GetInt("Instagramalındı"), 0);
    // The link pays on a later use.
    ASSERT_TRUE(Press(std::string(kMain) + "Instagram"));
    Seconds(5.1f);
    EXPECT_EQ(Money(), 5000);
}

TEST_F(LinksTest, RateAndMoreOpenTheStorePages) {
    struct Case {
        const char* settings;  // nullptr: none
        const char* store;
    };
    // The second setting ends in a slash but its expected store does not, so the joined address
    // must not double it.
    const Case cases[] = {
        {nullptr, "https://play.google.com"},
        {R"({"appStoreUrl": "https://store.example.com/"})", "https://store.example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        if (c.settings) UseSettings(c.settings);
        LoadFile("settings_panel.json");
        Frames(1);
        // Indexing from this size keeps addresses left by an earlier case out of the checks.
        size_t before = engine->openedUrls().size();
        ASSERT_TRUE(Press(std::string(kMain) + "Rate"));
        ASSERT_TRUE(Press(std::string(kMain) + "More"));
        const auto& opened = engine->openedUrls();
        ASSERT_EQ(opened.size(), before + 2);
        EXPECT_EQ(opened[before],
                  std::string(c.store) + "/store/apps/details?id=com.Velmora.Zorvane&hl=en_US&gl=US");
        EXPECT_EQ(opened[before + 1],
                  std::string(c.store) + "/store/apps/developer?id=Velmora&hl=en_US&gl=US");
    }
}

}  // namespace
}  // namespace th::test

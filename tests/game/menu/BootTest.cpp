#include <climits>
#include <string>

#include "engine/audio/AudioSource.h"
#include "game/GameTestSupport.h"
#include "game/menu/Loading.h"
#include "game/menu/MissionKilit.h"
#include "game/menu/MissionPanelKontrol.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

class BootTest : public GameTest {
protected:
    AudioSource& Music() { return *At("Music").GetComponent<AudioSource>(); }
};

TEST_F(BootTest, FreshInstallationFillsTheBarIn2Point5SecondsThenOpensTheSignUp) {
    LoadFile("boot.json");
    Seconds(1);
    EXPECT_NEAR(FillAt("Canvas/LoadingPanel/Bar"), 0.4f, 1e-4f);
    Seconds(1.4f);
    EXPECT_TRUE(Loading::isloading);
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
    EXPECT_FALSE(Shown("Canvas/CompanyPanel"));
    EXPECT_NEAR(Loading::fillCount, 96, 1e-2f);
    Seconds(0.2f);
    EXPECT_FALSE(Loading::isloading);
    EXPECT_EQ(Loading::fillCount, 0);
    EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
    EXPECT_TRUE(Shown("Canvas/CompanyPanel"));
    EXPECT_FALSE(Shown("Canvas/ParaPanel"));
    EXPECT_FALSE(Shown("Canvas/EnteringPanel"));
    EXPECT_TRUE(Single<Loading>().isSound);
}

// What the full bar opens follows the sign-up and the gift: a player who founded the company but closed
// the game on the gift panel is brought back to the gift, not to a main panel with no way to it.
TEST_F(BootTest, TheFullBarOpensTheSignUpTheGiftOrTheMainPanel) {
    struct Case {
        int32_t created, gift;
        const char* opened;
        bool money;
    };
    const Case cases[] = {
        {0, 0, "CompanyPanel", false}, {0, 2, "CompanyPanel", false}, {2, 0, "CompanyGiftPanel", false},
        {2, 2, "EnteringPanel", true}, {1, 1, "EnteringPanel", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("isCompCreated " + std::to_string(c.created) + ", isGiftGiven " +
                     std::to_string(c.gift));
        prefs().SetInt(keys::kIsCompCreated, c.created);
        prefs().SetInt(keys::kIsGiftGiven, c.gift);
        Loading::isloading = true;
        Loading::fillCount = 0;
        LoadFile("boot.json");
        Seconds(2.6f);
        EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
        for (const char* panel : {"CompanyPanel", "CompanyGiftPanel", "EnteringPanel"})
            EXPECT_EQ(Shown(std::string("Canvas/") + panel), std::string(panel) == c.opened) << panel;
        EXPECT_EQ(Shown("Canvas/ParaPanel"), c.money);
    }
    // The gift offered again pays as it would have after the sign-up.
    prefs().SetInt(keys::kIsCompCreated, 2);
    prefs().SetInt(keys::kIsGiftGiven, 0);
    prefs().SetInt(keys::kDolar, 0);
    Loading::isloading = true;
    LoadFile("boot.json");
    Seconds(2.6f);
    ASSERT_TRUE(Press("Canvas/CompanyGiftPanel/Start"));
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 10000);
    EXPECT_EQ(prefs().GetInt(keys::kIsGiftGiven), 2);
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));
    EXPECT_TRUE(Shown("Canvas/ParaPanel"));
}

// The run's NextOpen leaves the bar where it stood when the mission replaced the menu; MainMenu zeroes it.
TEST_F(BootTest, ABarLeftPartlyFullResumesFromWhereItStood) {
    prefs().SetInt(keys::kIsCompCreated, 2);
    prefs().SetInt(keys::kIsGiftGiven, 2);
    for (float start : {88.0f, 0.0f}) {
        SCOPED_TRACE(start);
        Loading::isloading = true;
        Loading::fillCount = start;
        LoadFile("boot.json");
        Seconds(0.35f);
        bool finished = start > 0;
        EXPECT_EQ(Loading::isloading, !finished);
        EXPECT_EQ(Shown("Canvas/LoadingPanel"), !finished);
        EXPECT_EQ(Shown("Canvas/EnteringPanel"), finished);
    }
}

// A player who turned the sound off must not hear the music behind the loading bar: the saved setting
// applies from the scene's first frame, before anything is heard.
TEST_F(BootTest, TheMusicFollowsTheSavedSoundFromTheFirstFrame) {
    struct Case {
        int32_t sound;
        bool sceneEnabled;
        bool expected;
    };
    const Case cases[] = {{0, false, true},  {0, true, true}, {1, true, false},
                          {1, false, false}, {7, true, true}, {7, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("Sound " + std::to_string(c.sound) + (c.sceneEnabled ? ", on in the scene" : ", off"));
        prefs().SetInt(keys::kSound, c.sound);
        Loading::isloading = true;
        Loading::fillCount = 0;
        LoadFile("boot.json");
        Music().SetEnabled(c.sceneEnabled);
        Frames(1);
        EXPECT_EQ(Music().enabled(), c.expected);
        EXPECT_EQ(Music().isPlaying(), c.expected);
        Seconds(2.6f);
        EXPECT_FALSE(Loading::isloading);
        EXPECT_EQ(Music().enabled(), c.expected);
    }
    // Once the bar has finished the music follows "Sound" within a frame.
    prefs().SetInt(keys::kSound, 1);
    Frames(1);
    EXPECT_FALSE(Music().enabled());
    prefs().SetInt(keys::kSound, 0);
    Frames(1);
    EXPECT_TRUE(Music().enabled());
}

TEST_F(BootTest, TheWelcomeGiftReplacesTheBalanceWith10000Once) {
    prefs().SetInt(keys::kDolar, 350);
    LoadFile("boot.json");
    Seconds(2.6f);
    At("Canvas/CompanyPanel").SetActive(false);
    At("Canvas/CompanyGiftPanel").SetActive(true);
    ASSERT_TRUE(Press("Canvas/CompanyGiftPanel/Start"));
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 10000);
    EXPECT_EQ(prefs().GetInt(keys::kIsGiftGiven), 2);
    EXPECT_EQ(TextAt("Canvas/ParaPanel/Dolar"), "10000");
    EXPECT_FALSE(Shown("Canvas/CompanyGiftPanel"));
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));
    EXPECT_TRUE(Shown("Canvas/ParaPanel"));
}

TEST_F(BootTest, BadgesOpenTheMissionsUpToTheHighestFinished) {
    struct Case {
        int32_t finished;
        int open;  // missions 1..open work
    };
    for (const Case c : {Case{0, 1}, Case{2, 3}, Case{3, 4}, Case{9, 4}, Case{-1, 0}}) {
        SCOPED_TRACE("MissionIndexNum " + std::to_string(c.finished));
        prefs().SetInt(keys::kMissionIndexNum, c.finished);
        engine->log().TakeCaptured();
        LoadFile("boot.json");
        Frames(1);
        EXPECT_EQ(CountLogged("MissionIndexNum" + std::to_string(c.finished), LogLevel::Info), 4);
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE("mission " + std::to_string(n));
            std::string button = "Canvas/MissionPanel/Mission" + std::to_string(n);
            bool open = n <= c.open;
            EXPECT_EQ(At(button).GetComponent<MissionKilit>()->MissionIndexNum, c.finished);
            EXPECT_EQ(scene().Find(button + "/Kilit") != nullptr, !open);
            EXPECT_EQ(Press(button), open);
        }
        // The presses started mission loads; the next case's scene load drops them.
        engine->types().ResetAllStatics();
    }
}

TEST_F(BootTest, OpeningAMissionCountsItShowsTheLoadingScreenAndLoadsAfter2Point2Seconds) {
    prefs().SetInt(keys::kIsCompCreated, 2);
    prefs().SetInt(keys::kIsGiftGiven, 2);
    prefs().SetInt(keys::kMissionIndexNum, 2);
    prefs().SetInt(keys::kGecisSayi, 4);
    LoadFile("boot.json");
    Seconds(2.6f);
    ASSERT_FALSE(Shown("Canvas/LoadingPanel"));
    ASSERT_TRUE(Press("Canvas/MissionPanel/Mission3"));
    EXPECT_EQ(prefs().GetInt(keys::kGecisSayi), 5);
    EXPECT_EQ(Single<MissionPanelKontrol>().index, 3);
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
    EXPECT_TRUE(Loading::isloading);
    EXPECT_EQ(Loading::fillCount, 0);
    Seconds(2.15f);
    EXPECT_EQ(engine->currentSceneIndex(), 0);
    Seconds(0.1f);
    EXPECT_EQ(engine->currentSceneIndex(), 3);
    EXPECT_NE(scene().Find("MissionStub"), nullptr);
    // The menu's bar ran during the wait and was not finished: the next menu entry resumes it.
    EXPECT_TRUE(Loading::isloading);
    EXPECT_NEAR(Loading::fillCount, 88, 1);
    EXPECT_EQ(prefs().GetInt(keys::kGecisSayi), 5);
}

// A mission button wired to a scene the build table lacks (the test table holds scenes 0 to 3) must not
// count a start, cover the menu with the loading screen or leave the mission list under the main panel.
TEST_F(BootTest, OpeningASceneOutsideTheBuildTableChangesNothing) {
    prefs().SetInt(keys::kIsCompCreated, 2);
    prefs().SetInt(keys::kIsGiftGiven, 2);
    prefs().SetInt(keys::kGecisSayi, 4);
    LoadFile("boot.json");
    Seconds(2.6f);
    At("Canvas/EnteringPanel").SetActive(false);
    ASSERT_TRUE(Shown("Canvas/MissionPanel"));
    for (int32_t index : {4, 99, -1, INT32_MIN}) {
        SCOPED_TRACE(index);
        engine->log().TakeCaptured();
        Single<MissionPanelKontrol>().OpenMission(index);
        EXPECT_EQ(
            CountLogged("scene " + std::to_string(index) + " is not in the build table", LogLevel::Error), 1);
        Seconds(3);
        EXPECT_EQ(engine->currentSceneIndex(), 0);
        EXPECT_EQ(prefs().GetInt(keys::kGecisSayi), 4);
        EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
        EXPECT_FALSE(Loading::isloading);
        EXPECT_TRUE(Shown("Canvas/MissionPanel"));
        EXPECT_FALSE(Shown("Canvas/EnteringPanel"));
    }
}

}  // namespace
}  // namespace th::test

/*
 * Loads the settings scene into the test engine and compares three places that must agree: the
 * saved preferences, the widgets on the panel and the engine's quality level. The usual path is to
 * seed preferences, load the scene, run one frame so the panel takes them over, and then press
 * buttons and look again. Steering and quality choices take effect within the call, while the
 * sound choice is checked after a further frame because the panel writes it during its per-frame
 * update. Sound is stored the other way round from its toggle: 0 is on and 1 is off. The last
 * fixture carries the saved steering mode from the menu scene into a mission scene.
 */
#include <string>

#include "engine/ui/Dropdown.h"
#include "engine/ui/Toggle.h"
#include "engine/vehicle/VehicleTouchInput.h"
#include "game/GameTestSupport.h"
#include "game/menu/SettingMenu.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

constexpr const char* kPanel = "Canvas/SettingPanel/";

class SettingsTest : public GameTest {
protected:
    Toggle& SoundToggle() { return *At(std::string(kPanel) + "Sound").GetComponent<Toggle>(); }
    Dropdown& Quality() { return *At(std::string(kPanel) + "Quality").GetComponent<Dropdown>(); }
    // Which of the three markers are shown, as "Buttons", "Tilt", "Wheel" joined by "+".
    std::string Markers() {
        // Collecting all three markers into one string lets a single comparison prove both that
        // the right marker is shown and that the other two are hidden. With two shown by mistake
        // the result would be "Buttons+Wheel", and with none it is empty.
        std::string shown;
        for (const char* m : {"Buttons", "Tilt", "Wheel"})
            if (Shown(std::string(kPanel) + m + "/Marker"))
                shown += (shown.empty() ? "" : "+") + std::string(m);
        return shown;
    }
    void OpenPanel() { ASSERT_TRUE(Press("Canvas/EnteringPanel/Settings")); }
};

TEST_F(SettingsTest, FreshInstallationAfterTheFirstFrame) {
    LoadFile("settings_panel.json");
    Frames(1);
    EXPECT_EQ(prefs().GetString(keys::kControlMode), "Buttons");
    EXPECT_EQ(Markers(), "Buttons");
    EXPECT_TRUE(SoundToggle().isOn());
    EXPECT_EQ(engine->qualityLevel(), 0);
    ASSERT_TRUE(prefs().HasKey(keys::kSound));
    // The toggle is on, yet 0 is stored. HasKey is asserted first because a plain read could not
    // tell a written 0 from a missing key.
    EXPECT_EQ(prefs().GetInt(keys::kSound), 0);
    ASSERT_TRUE(prefs().HasKey(keys::kQualityIndex));
    EXPECT_EQ(prefs().GetInt(keys::kQualityIndex), 0);
    EXPECT_EQ(Quality().value(), 0);
    EXPECT_EQ(CountLogged("quality0", LogLevel::Info), 1);
}

TEST_F(SettingsTest, SavedSettingsAreRestoredAndApplied) {
    prefs().SetInt(keys::kQualityIndex, 3);
    prefs().SetInt(keys::kSound, 1);
    // All three seeds differ from what a fresh installation ends up with (quality 0, sound 0,
    // "Buttons"), so a panel that ignored the saved values would fail here.
    prefs().SetString(keys::kControlMode, "Accel");
    LoadFile("settings_panel.json");
    Frames(1);
    EXPECT_EQ(Quality().value(), 3);
    EXPECT_EQ(engine->qualityLevel(), 3);
    EXPECT_EQ(prefs().GetInt(keys::kQualityIndex), 3);
    EXPECT_FALSE(SoundToggle().isOn());
    EXPECT_EQ(prefs().GetInt(keys::kSound), 1);
    EXPECT_EQ(Markers(), "Tilt");
    EXPECT_TRUE(Logged("quality3"));
    // Confirming the same level every frame does not change the engine's level again.
    int changes = engine->qualityChanges();
    Frames(10);
    EXPECT_EQ(engine->qualityChanges(), changes);
}

TEST_F(SettingsTest, ChoosingASteeringModeShowsOnlyItsMarkerAndSavesIt) {
    LoadFile("settings_panel.json");
    Frames(1);
    OpenPanel();
    struct Case {
        const char* button;
        const char* saved;
    };
    // The saved names differ from the button names: Wheel is stored as "Str" and Tilt as "Accel".
    // The round ends on Wheel so that the reload below starts from a mode other than the fresh
    // "Buttons".
    for (const Case c :
         {Case{"Wheel", "Str"}, Case{"Tilt", "Accel"}, Case{"Buttons", "Buttons"}, Case{"Wheel", "Str"}}) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(Press(std::string(kPanel) + c.button));
        EXPECT_EQ(prefs().GetString(keys::kControlMode), c.saved);
        EXPECT_EQ(Markers(), c.button);
    }
    // The choice survives the next visit.
    LoadFile("settings_panel.json");
    Frames(1);
    EXPECT_EQ(prefs().GetString(keys::kControlMode), "Str");
    EXPECT_EQ(Markers(), "Wheel");
}

TEST_F(SettingsTest, UnknownModesChangeNothing) {
    // An unknown saved mode is neither corrected nor mapped to a default, so no marker lights up
    // and the string stays as it was.
    prefs().SetString(keys::kControlMode, "Joystick");
    LoadFile("settings_panel.json");
    Frames(1);
    EXPECT_EQ(prefs().GetString(keys::kControlMode), "Joystick");
    EXPECT_EQ(Markers(), "");
    auto& menu = Single<SettingMenu>();
    // A valid mode goes first, so the two out-of-range calls have something they could wrongly
    // overwrite. After 1, 3 and -1 the state is still that of 1.
    menu.setControlMode(1);
    menu.setControlMode(3);
    menu.setControlMode(-1);
    EXPECT_EQ(prefs().GetString(keys::kControlMode), "Accel");
    EXPECT_EQ(Markers(), "Tilt");
}

TEST_F(SettingsTest, SwitchingTheSoundOffSaves1FromTheNextFrameOn) {
    LoadFile("settings_panel.json");
    Frames(1);
    OpenPanel();
    ASSERT_TRUE(Press(std::string(kPanel) + "Sound"));
    // The saved value follows the toggle in the panel's frame update, so a frame has to pass
    // between the press and the check.
    Frames(1);
    EXPECT_FALSE(SoundToggle().isOn());
    EXPECT_EQ(prefs().GetInt(keys::kSound), 1);
    Frames(5);
    EXPECT_EQ(prefs().GetInt(keys::kSound), 1);
    ASSERT_TRUE(Press(std::string(kPanel) + "Sound"));
    Frames(1);
    EXPECT_EQ(prefs().GetInt(keys::kSound), 0);
}

TEST_F(SettingsTest, OutOfRangeSavedValuesStartAtTheirDefaultsAndAreOverwritten) {
    struct Case {
        int32_t quality;
        int32_t sound;
        bool toggleOn;
        int32_t soundAfter;
    };
    // Quality 5, -1 and 99 all fall back to level 0. Sound counts as off for any of the nonzero
    // values used, so 7 and -3 switch the toggle off and are rewritten as 1, while 0 keeps it on.
    for (const Case c : {Case{5, 7, false, 1}, Case{-1, -3, false, 1}, Case{99, 0, true, 0}}) {
        SCOPED_TRACE("QualityIndex " + std::to_string(c.quality) + ", Sound " + std::to_string(c.sound));
        prefs().SetInt(keys::kQualityIndex, c.quality);
        prefs().SetInt(keys::kSound, c.sound);
        engine->log().TakeCaptured();
        LoadFile("settings_panel.json");
        Frames(1);
        // The log line carries the number as it was saved, for example "quality99", although the
        // level applied is 0.
        EXPECT_TRUE(Logged("quality" + std::to_string(c.quality)));
        EXPECT_EQ(Single<SettingMenu>().Qvalue, 0);
        EXPECT_EQ(Quality().value(), 0);
        EXPECT_EQ(engine->qualityLevel(), 0);
        EXPECT_EQ(prefs().GetInt(keys::kQualityIndex), 0);
        EXPECT_EQ(SoundToggle().isOn(), c.toggleOn);
        EXPECT_EQ(prefs().GetInt(keys::kSound), c.soundAfter);
    }
}

TEST_F(SettingsTest, AQualityPickedInTheDropdownIsAppliedAndKept) {
    LoadFile("settings_panel.json");
    Frames(1);
    OpenPanel();
    // Picking applies and saves at once, as no frame runs before the next two checks. The three
    // frames after them prove that the per-frame update does not put the old level back.
    Quality().Pick(4);
    EXPECT_EQ(engine->qualityLevel(), 4);
    EXPECT_EQ(prefs().GetInt(keys::kQualityIndex), 4);
    Frames(3);
    EXPECT_EQ(Quality().value(), 4);
    EXPECT_EQ(Single<SettingMenu>().Qvalue, 4);
    EXPECT_EQ(engine->qualityLevel(), 4);
    EXPECT_EQ(TextAt(std::string(kPanel) + "Quality/Label"), "Ultra");
}

TEST_F(SettingsTest, TheSettingsButtonsSwapTheMainPanelAndTheSettingsPanel) {
    LoadFile("settings_panel.json");
    Frames(1);
    OpenPanel();
    EXPECT_FALSE(Shown("Canvas/EnteringPanel"));
    EXPECT_TRUE(Shown("Canvas/SettingPanel"));
    ASSERT_TRUE(Press(std::string(kPanel) + "Close"));
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));
    EXPECT_FALSE(Shown("Canvas/SettingPanel"));
    // Hidden, the panel's component still saves every frame.
    prefs().SetInt(keys::kSound, 5);
    Frames(1);
    EXPECT_EQ(prefs().GetInt(keys::kSound), 0);
}

// The mode the panel saves is the one the next mission's touch controls steer with.
class SteeringModeInMissionTest : public GameTest {
protected:
    // The real asset directory is needed because the test loads scenes 0 and 1 by index instead of
    // a small test scene.
    SteeringModeInMissionTest() : GameTest(TIMBERHAUL_ASSET_DIR) {}
};

TEST_F(SteeringModeInMissionTest, TheNextMissionSteersInTheModeThePanelSaved) {
    struct Case {
        int32_t panelMode;  // -1: no panel press, `saved` written directly
        const char* saved;
        VehicleTouchInput::Mode want;
    };
    // The first three cases go through the panel and leave `saved` unused. The last two write the
    // preference directly: an empty string and the lower-case "buttons" both steer by wheel, so
    // the stored name is matched with its case.
    for (const Case& c :
         {Case{0, "", VehicleTouchInput::Mode::Buttons}, Case{1, "", VehicleTouchInput::Mode::Tilt},
          Case{2, "", VehicleTouchInput::Mode::Wheel}, Case{-1, "", VehicleTouchInput::Mode::Wheel},
          Case{-1, "buttons", VehicleTouchInput::Mode::Wheel}}) {
        if (c.panelMode >= 0) {
            // The menu is found in scene 0, and the mission scene of the previous case has
            // replaced it, so each panel case loads it again.
            engine->LoadSceneNow(0);
            Frames(1);
            Single<SettingMenu>().setControlMode(c.panelMode);
        } else {
            prefs().SetString(keys::kControlMode, c.saved);
        }
        engine->LoadSceneNow(1);
        Frames(1);
        EXPECT_EQ(Single<VehicleTouchInput>().mode(), c.want)
            << "panel " << c.panelMode << ", saved '" << prefs().GetString(keys::kControlMode) << "'";
    }
}

}  // namespace
}  // namespace th::test

#include "RunFixture.h"
#include "engine/audio/AudioSource.h"
#include "game/run/MapManager.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

class MapManagerTest : public RunFixture {};

TEST_F(MapManagerTest, PlacesTheSelectedTruckAtTheSpawnPointWithItsTemplateRotation) {
    Prefs().SetInt(keys::kSelectedCarNum, 1);
    Load(1);
    EXPECT_EQ(Static("MapManager", "WoodNum"), 0);
    Frames(1);
    EXPECT_EQ(S().Find("TestTruck0"), nullptr);
    Entity& truck = At("TestTruck1");
    EXPECT_EQ(truck.transform().position(), Vec3(10, 2, 20));
    // The spawn point's own rotation (90°) is not taken; the template's 45° is kept.
    EXPECT_NEAR(truck.transform().eulerAngles().y, 45.0f, 1e-3f);
    EXPECT_EQ(State(One<MapManager>(), "ActiveCarNum"), 1);
    EXPECT_EQ(S().FindWithTag("Vehicle"), &truck);
    EXPECT_EQ(Static("MapManager", "WoodNum"), 15);
    EXPECT_TRUE(Logged("Woods.Length 3"));
}

TEST_F(MapManagerTest, SavedSoundSwitchesTheAmbientSound) {
    struct Case {
        int32_t sound;
        bool enabledInScene;
        bool expected;
    };
    const Case cases[] = {{0, false, true}, {0, true, true},   {1, true, false}, {1, false, false},
                          {2, true, true},  {2, false, false}, {-1, true, true}};
    for (const Case& c : cases) {
        Prefs().SetInt(keys::kSound, c.sound);
        Load(1);
        Get<AudioSource>("Level").SetEnabled(c.enabledInScene);
        Frames(1);
        EXPECT_EQ(Get<AudioSource>("Level").enabled(), c.expected)
            << "Sound " << c.sound << ", enabled in scene " << c.enabledInScene;
    }
}

TEST_F(MapManagerTest, ASavedTruckIndexTheMissionHasNotPlacesTheFirstTruckAndSaysSo) {
    for (int32_t saved : {2, 7, -1}) {
        Prefs().SetInt(keys::kSelectedCarNum, saved);
        Load(1);
        Frames(1);
        EXPECT_NE(S().Find("TestTruck0"), nullptr) << saved;
        EXPECT_EQ(S().Find("TestTruck1"), nullptr) << saved;
        bool reported = false;
        for (const auto& l : E().log().TakeCaptured())
            reported |=
                l.level == LogLevel::Error && l.text.find("SelectedCarNum " + std::to_string(saved)) == 0;
        EXPECT_TRUE(reported) << saved;
        EXPECT_EQ(Static("MapManager", "WoodNum"), 15);
    }
}

}  // namespace
}  // namespace th::test

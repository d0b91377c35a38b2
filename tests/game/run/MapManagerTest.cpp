/*
 * Checks what the level setup does with the saved choices: which truck it places and where, which
 * logs it counts and whether the ambient sound plays. Preferences are written before Load, and the
 * first frame then completes the setup, so most checks come after Frames(1). One test leaves the
 * fixture aside and runs the shipped mission in an engine of its own.
 */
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
    // Loading alone leaves the count at 0; it becomes 15 in the first frame, so code that reads it
    // earlier sees no logs.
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
}

// The logs a mission holds are those its scene lists plus those the placed truck brings on its trailer;
// the level setup logs their number directly after "Woods.Length".
TEST_F(MapManagerTest, WoodsHoldsTheSceneLogsAndThePlacedTrucksCargo) {
    struct Case {
        int32_t truck;
        size_t logs;
    };
    // The scene lists three logs. Truck 0 adds none and truck 1 adds two, which are appended
    // behind them at indices 3 and 4.
    for (const Case c : {Case{0, 3}, Case{1, 5}}) {
        SCOPED_TRACE("truck " + std::to_string(c.truck));
        // Drops the lines of the previous pass, so that the count below covers this load alone.
        E().log().TakeCaptured();
        Prefs().SetInt(keys::kSelectedCarNum, c.truck);
        Load(1);
        Frames(1);
        const auto& woods = One<MapManager>().Woods;
        ASSERT_EQ(woods.size(), c.logs);
        for (const auto& log : woods) EXPECT_TRUE(log) << "every entry names a log of the scene";
        EXPECT_EQ(LoggedCount("Woods.Length" + std::to_string(c.logs)), 1);
        if (c.truck == 1) {
            EXPECT_EQ(woods[3].Get(), S().Find("TestTruck1/Trailer/Log1"));
            EXPECT_EQ(woods[4].Get(), S().Find("TestTruck1/Trailer/Log2"));
        }
    }
}

// The shipped missions list no logs of their own: all fifteen come with the truck.
TEST(MapManagerInMissionTest, TheMissionsCountTheFifteenLogsTheTruckBrings) {
    EngineConfig c;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    c.echoLog = false;
    auto engine = CreateGameEngine(c);
    // Statics outlive an engine, so values from earlier tests must be cleared before the mission
    // loads.
    engine->types().ResetAllStatics();
    engine->LoadSceneNow(1);
    engine->Frame(1.0f / 60.0f);
    EXPECT_EQ(engine->scene()->FindObjectOfType<MapManager>()->Woods.size(), 15u);
    EXPECT_TRUE(engine->log().Contains("Woods.Length15"));
}

TEST_F(MapManagerTest, SavedSoundSwitchesTheAmbientSound) {
    struct Case {
        int32_t sound;
        bool enabledInScene;
        bool expected;
    };
    // 0 switches the sound on and 1 switches it off, whatever the scene says. Other values, such
    // as 2 or -1, leave the source as the scene had it.
    const Case cases[] = {{0, false, true}, {0, true, true},   {1, true, false}, {1, false, false},
                          {2, true, true},  {2, false, false}, {-1, true, true}};
    for (const Case& c : cases) {
        Prefs().SetInt(keys::kSound, c.sound);
        Load(1);
        // Must come between the load and the first frame, because that frame applies the saved
        // setting.
        Get<AudioSource>("Level").SetEnabled(c.enabledInScene);
        Frames(1);
        EXPECT_EQ(Get<AudioSource>("Level").enabled(), c.expected)
            << "Sound " << c.sound << ", enabled in scene " << c.enabledInScene;
    }
}

TEST_F(MapManagerTest, ASavedTruckIndexTheMissionHasNotPlacesTheFirstTruckAndSaysSo) {
    // The scene has trucks 0 and 1, so 2 is the first index past the end, 7 lies further out and
    // -1 lies below the range.
    for (int32_t saved : {2, 7, -1}) {
        Prefs().SetInt(keys::kSelectedCarNum, saved);
        Load(1);
        Frames(1);
        EXPECT_NE(S().Find("TestTruck0"), nullptr) << saved;
        EXPECT_EQ(S().Find("TestTruck1"), nullptr) << saved;
        bool reported = false;
        // Taking the captured lines also empties them, so a report from one index cannot satisfy
        // the check for the next. The error has to begin with the key and the rejected value.
        for (const auto& l : E().log().TakeCaptured())
            reported |=
                l.level == LogLevel::Error && l.text.find("SelectedCarNum " + std::to_string(saved)) == 0;
        EXPECT_TRUE(reported) << saved;
        // The fallback does not cut the setup short: the log count is still filled in.
        EXPECT_EQ(Static("MapManager", "WoodNum"), 15);
    }
}

}  // namespace
}  // namespace th::test

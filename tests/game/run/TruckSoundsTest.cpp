// The truck's sounds in a real mission: the engine's note rises with its speed and a harder layer comes
// in with the throttle, the brakes hiss while they bite at speed, the horn sounds while its key is held,
// the wind grows with speed; nothing sounds with the sound turned off, nor from the garage's show truck.

#include <gtest/gtest.h>

#include <memory>

#include "app/GameApp.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "engine/vehicle/VehicleController.h"
#include "game/run/TruckSounds.h"
#include "game/state/Keys.h"

using namespace th;

namespace {

// A fixed step lets frame counts stand for time: 60 frames are one second and 60 * 12 are twelve.
constexpr float kDt = 1.0f / 60.0f;

class TruckSoundsTest : public testing::Test {
protected:
    // For `sound`, 0 leaves the sound on and 1 turns it off. Statics outlive an engine, so they
    // are reset before each run, and both preferences are stored before the scene loads so that
    // loading already sees them.
    void Start(int sound = 0) {
        EngineConfig c;
        c.echoLog = false;
        c.assetDir = TIMBERHAUL_ASSET_DIR;
        engine = CreateGameEngine(c);
        engine->types().ResetAllStatics();
        PrefStore::Of(*engine).SetInt(keys::kSound, sound);
        PrefStore::Of(*engine).SetInt(keys::kSelectedCarNum, 2);
        engine->LoadSceneNow(1);
        Frames(60);
        sounds = engine->scene()->FindObjectOfType<TruckSounds>();
        ASSERT_NE(sounds, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(kDt);
    }
    // A source that plays at zero volume counts as silent, and so does an unset reference.
    static bool On(const Ref<AudioSource>& a) { return a && a->isPlaying() && a->volume > 0; }
    std::unique_ptr<Engine> engine;
    // Owned by the scene, so it is valid only while that scene stays loaded.
    TruckSounds* sounds = nullptr;
};

TEST_F(TruckSoundsTest, EngineBrakesHornAndWindFollowTheTruck) {
    Start();
    EXPECT_TRUE(On(sounds->Engine));
    EXPECT_NEAR(sounds->Engine->pitch, sounds->idlePitch, 0.05f) << "idling";
    EXPECT_FALSE(On(sounds->EngineLoad));
    EXPECT_FALSE(On(sounds->Horn));
    EXPECT_FALSE(On(sounds->Wind));

    engine->input().SetAxis("Vertical", 1);
    Frames(30);
    EXPECT_TRUE(On(sounds->EngineLoad)) << "working hard";
    // Holds the highest pitch of the twelve seconds, so a later fall in the note does not matter.
    float lowGear = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        engine->Frame(kDt);
        lowGear = std::max(lowGear, sounds->Engine->pitch);
    }
    EXPECT_GT(lowGear, sounds->idlePitch + 0.5f) << "revs rise";
    EXPECT_TRUE(On(sounds->Wind)) << "at "
                                  << engine->scene()->FindObjectOfType<VehicleController>()->speedKmh();

    // After the long run the truck still rolls forward, so the reversed axis brakes it.
    engine->input().SetAxis("Vertical", -1);
    Frames(10);
    EXPECT_TRUE(On(sounds->Brakes));
    EXPECT_FALSE(On(sounds->EngineLoad));
    engine->input().SetAxis("Vertical", 0);
    Frames(5);
    EXPECT_FALSE(On(sounds->Brakes));

    engine->input().SetKey("H", true);
    Frames(1);
    EXPECT_TRUE(On(sounds->Horn));
    engine->input().SetKey("H", false);
    Frames(1);
    EXPECT_FALSE(On(sounds->Horn));
    // Without the key one call has to sound by itself: still heard after 10 frames, over by frame
    // 50, about 0.83 s.
    sounds->Honk();
    Frames(10);
    EXPECT_TRUE(On(sounds->Horn));
    Frames(40);
    EXPECT_FALSE(On(sounds->Horn));
}

TEST_F(TruckSoundsTest, SilentWithTheSoundTurnedOff) {
    // Throttle and horn key are both held for two seconds, so silence here is not for want of a
    // cause.
    Start(1);
    engine->input().SetAxis("Vertical", 1);
    engine->input().SetKey("H", true);
    Frames(120);
    for (const auto* s :
         {&sounds->Engine, &sounds->EngineLoad, &sounds->Brakes, &sounds->Horn, &sounds->Wind})
        EXPECT_FALSE(On(*s));
}

TEST_F(TruckSoundsTest, SilentOnceTheTruckTakesNoInput) {
    Start();
    // Only the controller's input is switched off; the sound preference stays on, and the engine
    // must fall silent within two frames.
    engine->scene()->FindObjectOfType<VehicleController>()->inputEnabled = false;
    Frames(2);
    EXPECT_FALSE(On(sounds->Engine));
}

}  // namespace

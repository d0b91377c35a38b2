/*
 * Derives every volume and pitch afresh each frame from the vehicle controller's state and hands
 * them to Set, which switches the sources. One shared condition, on, gates all five sounds, so
 * losing the input, the controller or the sound setting silences them together.
 */
#include "game/run/TruckSounds.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "engine/vehicle/VehicleController.h"
#include "game/state/Keys.h"

namespace th {

namespace {

// An unwired source is skipped. A source that has stopped is started again as long as its sound is
// on, so a clip that runs out resumes.
void Set(const Ref<AudioSource>& ref, bool on, float volume, float pitch = 1) {
    AudioSource* a = ref.Get();
    if (!a) return;
    if (a->enabled() != on) a->SetEnabled(on);
    if (on && !a->isPlaying()) a->Play();
    a->volume = Clamp01(volume);
    a->pitch = pitch;
}

}  // namespace

void TruckSounds::Start() {
    if (auto* c = entity().GetComponent<VehicleController>()) truck_ = RefOf(*c);
    // Read once, so a setting saved later does not reach this component until it starts anew.
    muted_ = PrefStore::Of(engine()).GetInt(keys::kSound) == 1;
}

void TruckSounds::Honk() {
    // Sets the time rather than adding to it, so repeated presses do not pile up into a long
    // blast.
    honk_ = 0.6f;
}

void TruckSounds::Update() {
    const VehicleController* c = truck_.Get();
    bool on = c && c->inputEnabled && !muted_ && isActiveAndEnabled();
    float rpm = 0, throttle = 0, speed = 0, brake = 0;
    if (c) {
        // Idle 600, limiter 2600 and 1600 rpm give 0.5, which with the default pitches makes a
        // note of 1.45. The lower bound of 1 prevents a division by zero when both limits are
        // equal.
        rpm = Clamp01((c->engineRpm() - c->idleRpm) / std::max(1.0f, c->maxRpm - c->idleRpm));
        throttle = c->throttle();
        speed = std::fabs(c->speedKmh());
        brake = c->brake();
    }
    float pitch = idlePitch + (maxPitch - idlePitch) * rpm;
    Set(Engine, on, 0.35f + 0.25f * rpm, pitch);
    Set(EngineLoad, on && throttle > 0.02f, throttle * (0.25f + 0.45f * rpm), pitch);
    Set(Brakes, on && brake > 0.05f && speed > 3, brake * Clamp01(speed / 40) * 0.7f,
        0.9f + 0.2f * Clamp01(speed / 60));
    honk_ = std::max(0.0f, honk_ - engine().time().deltaTime);
    bool horn = engine().input().GetKey(hornKey) || honk_ > 0;
    Set(Horn, on && horn, 0.8f);
    // The volume is counted from the same 15 km/h that switches the wind on, so it fades in from 0
    // and reaches its full 0.5 at 90 km/h.
    Set(Wind, on && speed > 15, Clamp01((speed - 15) / 75) * 0.5f, 0.8f + 0.5f * Clamp01(speed / 90));
}

void TruckSounds::Register(TypeRegistry& types) {
    types.Register<TruckSounds>("TruckSounds")
        .Field("Engine", &TruckSounds::Engine)
        .Field("EngineLoad", &TruckSounds::EngineLoad)
        .Field("Brakes", &TruckSounds::Brakes)
        .Field("Horn", &TruckSounds::Horn)
        .Field("Wind", &TruckSounds::Wind)
        .Field("hornKey", &TruckSounds::hornKey)
        .Field("idlePitch", &TruckSounds::idlePitch)
        .Field("maxPitch", &TruckSounds::maxPitch)
        .Op("Honk", &TruckSounds::Honk);
}

}  // namespace th

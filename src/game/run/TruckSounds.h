#pragma once
// The truck as it sounds from the driver's seat: the engine's note following its speed, with a harder
// layer mixed in by the throttle, the brakes hissing while they bite at speed, the air horn while its key
// is held (or for a moment after Honk), and the wind rising with the truck's speed. Sits on the truck's
// tractor beside its VehicleController; the sources are wired in the template.
//
// Silent while the truck takes no input (the garage's show truck, a finished run) and when the player
// turned the sound off in the settings ("Sound" 1).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class AudioSource;
class VehicleController;

class TruckSounds : public Component {
public:
    Ref<AudioSource> Engine;
    Ref<AudioSource> EngineLoad;
    Ref<AudioSource> Brakes;
    Ref<AudioSource> Horn;
    Ref<AudioSource> Wind;
    // The key that sounds the horn while it is held (a gamepad's right shoulder sets it too).
    std::string hornKey = "H";
    // Pitch of the engine's note at idle and at the limiter.
    float idlePitch = 0.8f;
    float maxPitch = 2.1f;

    void Start() override;
    void Update() override;
    // A short blast, for an on-screen horn button.
    void Honk();

    static void Register(TypeRegistry& types);

private:
    Ref<VehicleController> truck_;
    bool muted_ = false;
    float honk_ = 0;  // seconds of horn left from Honk
};

}  // namespace th

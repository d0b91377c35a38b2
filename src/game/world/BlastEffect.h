#pragma once
// The look of a blast (the Explosion template of TreeExplosion): a fireball that swells and sinks back, a
// flash of light that fades, and the whole effect gone after its lifetime.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Light;

class BlastEffect : public Component {
public:
    // Seconds until the effect's entity is destroyed.
    float lifetime = 1.2f;
    // The fireball's entity (a mesh); its scale goes from 0 up to maxSize and back to 0.
    Ref<Entity> fireball;
    float maxSize = 9;
    // Seconds the fireball takes to swell and sink back.
    float fireballSeconds = 0.8f;
    // The flash; its intensity falls from flashIntensity to 0 over flashSeconds.
    Ref<Light> flash;
    float flashIntensity = 6;
    float flashSeconds = 0.6f;

    void Update() override;

    static void Register(TypeRegistry& types);

private:
    float age = 0;
};

}  // namespace th

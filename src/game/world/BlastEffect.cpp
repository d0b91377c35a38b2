/*
 * Plays one blast from a single clock, age, which drives the fireball's size, the flash's
 * brightness and the removal of the entity. Fireball and flash are each optional.
 */
#include "game/world/BlastEffect.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Light.h"

namespace th {

void BlastEffect::Update() {
    age += engine().time().deltaTime;
    if (fireball) {
        // A duration of 0 counts as finished, giving size 0 instead of a division by zero.
        float t = fireballSeconds > 0 ? Clamp01(age / fireballSeconds) : 1;
        // Fast swell, slower collapse.
        float s = t < 0.3f ? t / 0.3f : 1 - (t - 0.3f) / 0.7f;
        // With fireballSeconds 1 and maxSize 10, the scale is 5 at 0.15 s, 10 at 0.3 s and 5 again
        // at 0.65 s.
        fireball->transform().SetLocalScale(Vec3::One() * (maxSize * std::max(s, 0.0f)));
    }
    if (flash)
        flash->intensity = flashIntensity * std::max(0.0f, 1 - (flashSeconds > 0 ? age / flashSeconds : 1));
    if (age >= lifetime) scene().Destroy(entity());
}

void BlastEffect::Register(TypeRegistry& types) {
    types.Register<BlastEffect>("BlastEffect")
        .Field("lifetime", &BlastEffect::lifetime)
        .Field("fireball", &BlastEffect::fireball)
        .Field("maxSize", &BlastEffect::maxSize)
        .Field("fireballSeconds", &BlastEffect::fireballSeconds)
        .Field("flash", &BlastEffect::flash)
        .Field("flashIntensity", &BlastEffect::flashIntensity)
        .Field("flashSeconds", &BlastEffect::flashSeconds)
        .State("age", &BlastEffect::age);
}

}  // namespace th

#pragma once
// Keeps a trailer's load cheap to simulate: while the trailer is driven sensibly the cargo bodies ride on
// the trailer as part of it (Rigidbody::AttachTo), so fifteen logs cost almost nothing. A disturbance
// frees them all into ordinary bodies at once: the trailer tilting past a limit, a hard jolt, the trailer
// being lifted or dropped, or a carried log touching anything that is not the truck and trailer. A freed
// log that comes to rest on the bed again rides along again.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace th {

class Rigidbody;
struct Collision;
class TypeRegistry;

class CargoBed : public Component {
public:
    std::vector<Ref<Rigidbody>> cargo;
    // Carry the cargo from the start (the template loads it resting between the stakes).
    bool secureOnStart = true;
    // Free the cargo beyond this tilt of the bed from level, degrees.
    float releaseTilt = 30;
    // ... when the trailer speeds up harder than this, m/s² (smoothed over a few steps), so the load would
    // slide back off the bed; sideways the stakes hold it up to `releaseSideAcceleration`, and braking
    // presses it against the headboard...
    float releaseAcceleration = 6;
    float releaseSideAcceleration = 9;
    // ... when the bed drops away faster than this share of gravity...
    float releaseLift = 0.6f;
    // ... or when one impact changes the trailer's speed by more than this, m/s.
    float releaseImpulse = 2.5f;
    // The bed, in the trailer's axes: a freed body resting inside this box rides along again after
    // `settleTime` seconds of moving with the trailer slower than `settleSpeed` (m/s).
    Vec3 bedCenter;
    Vec3 bedSize{2.5f, 2.5f, 8};
    float settleTime = 1.0f;
    float settleSpeed = 0.15f;

    // Cargo bodies riding on the trailer now.
    int carriedCount() const;
    // Why the cargo was last freed ("tilt", "acceleration", "sideways", "drop", "contact", "impact",
    // "released"), for tuning and tests.
    const std::string& lastRelease() const { return lastRelease_; }
    // How many times the cargo has been freed.
    int releases() const { return releases_; }
    // Frees every carried body (also an operation for scripts).
    void ReleaseAll();
    void ReleaseAll(const char* reason);
    void SecureAll();

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

    static void Register(TypeRegistry& types);

private:
    bool InRig(const Rigidbody* rb) const;
    bool OnBed(const Rigidbody& rb) const;

    std::vector<float> settled_;  // seconds each cargo body has rested on the bed
    Vec3 lastVelocity_;
    Vec3 smoothedAccel_;
    bool haveVelocity_ = false;
    int releases_ = 0;
    std::string lastRelease_;
};

}  // namespace th

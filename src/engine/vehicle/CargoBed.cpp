/*
 * Each fixed step compares the trailer's tilt and smoothed acceleration with the limits, and
 * either frees the carried bodies or times how long loose ones have lain still on the bed before
 * attaching them again. Collisions are a second path to a release; both end in ReleaseAll with a
 * reason, which also restarts the settling timers. The timers in settled_ match cargo by index.
 * Whether a body is carried is asked of the Rigidbody, not stored here.
 */
#include "engine/vehicle/CargoBed.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/CouplingJoint.h"
#include "engine/physics/Rigidbody.h"

namespace th {

void CargoBed::Start() {
    settled_.assign(cargo.size(), 0);
    if (secureOnStart) SecureAll();
}

int CargoBed::carriedCount() const {
    auto* bed = entity().GetComponent<Rigidbody>();
    int n = 0;
    for (const auto& c : cargo)
        if (c && bed && c->carrier() == bed) ++n;
    return n;
}

// Takes every live, enabled cargo body wherever it is; unlike the settling in FixedUpdate, it does
// not test whether the body lies on the bed.
void CargoBed::SecureAll() {
    auto* bed = entity().GetComponent<Rigidbody>();
    if (!bed) {
        LogError("CargoBed on '" + entity().Path() + "' needs a Rigidbody on the same entity");
        return;
    }
    for (auto& c : cargo)
        if (Rigidbody* rb = c.Get(); rb && rb->isActiveAndEnabled()) rb->AttachTo(*bed);
}

void CargoBed::ReleaseAll() {
    ReleaseAll("released");
}

// The count and reason change only if something was really carried, so a call on an empty bed
// leaves the last release as it was.
void CargoBed::ReleaseAll(const char* reason) {
    bool any = false;
    for (auto& c : cargo)
        if (Rigidbody* rb = c.Get(); rb && rb->isCarried()) {
            rb->Release();
            any = true;
        }
    if (any) {
        ++releases_;
        lastRelease_ = reason;
    }
    std::fill(settled_.begin(), settled_.end(), 0.0f);
}

bool CargoBed::InRig(const Rigidbody* rb) const {
    if (!rb) return false;
    if (&rb->entity() == &entity()) return true;
    for (const auto& c : cargo)
        if (c.Get() == rb) return true;
    if (auto* joint = entity().GetComponent<CouplingJoint>(); joint && joint->connectedBody.Get() == rb)
        return true;
    return false;
}

bool CargoBed::OnBed(const Rigidbody& rb) const {
    // The test runs in the bed's own axes, so the box tilts with the trailer. Only the body's
    // position counts, not its extent: with a bedSize.y of 2.5 it may lie up to 1.25 above or
    // below bedCenter.
    Vec3 local = transform().InverseTransformPoint(rb.transform().position()) - bedCenter;
    Vec3 half = bedSize * 0.5f;
    return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y && std::fabs(local.z) <= half.z;
}

void CargoBed::FixedUpdate() {
    auto* bed = entity().GetComponent<Rigidbody>();
    if (!bed) return;
    float dt = engine().time().fixedDeltaTime;
    Vec3 v = bed->velocity();
    // The first step has no earlier velocity to compare with, so it adds no acceleration;
    // otherwise a trailer that starts out moving would seem to jolt.
    Vec3 accel;
    if (haveVelocity_) accel = (v - lastVelocity_) / dt;
    lastVelocity_ = v;
    haveVelocity_ = true;
    // Contacts make single steps jumpy; what moves cargo is the acceleration held over a few steps.
    smoothedAccel_ = smoothedAccel_ + (accel - smoothedAccel_) * Clamp01(dt / 0.08f);
    // At a 0.02 s step the blend above is 0.25: from rest, a forward acceleration of 20 gives 5
    // after one step, under the default limit of 6, and 8.75 after a second, which frees the load.
    Vec3 up = transform().up(), forward = transform().forward(), right = transform().right();
    float tilt = Vec3::Angle(up, Vec3::Up());
    float ahead = Vec3::Dot(smoothedAccel_, forward);
    float sideways = std::fabs(Vec3::Dot(smoothedAccel_, right));
    float vertical = Vec3::Dot(smoothedAccel_, up);
    // The bed dropping away faster than the load can follow lifts it off; pushing up only presses it down.
    const char* reason = tilt > releaseTilt                   ? "tilt"
                         : ahead > releaseAcceleration        ? "acceleration"
                         : sideways > releaseSideAcceleration ? "sideways"
                         : vertical < -releaseLift * 9.81f    ? "drop"
                                                              : nullptr;
    // While a limit is exceeded the step ends here even with nothing carried, so no loose body
    // gains settling time during a disturbance.
    if (reason) {
        if (carriedCount() > 0) ReleaseAll(reason);
        return;
    }
    // Freed cargo resting on the bed, moving with it, rides along again.
    if (settled_.size() != cargo.size()) settled_.resize(cargo.size(), 0);
    for (size_t i = 0; i < cargo.size(); ++i) {
        Rigidbody* rb = cargo[i].Get();
        if (!rb || rb->isCarried() || !rb->isActiveAndEnabled()) {
            settled_[i] = 0;
            continue;
        }
        // The bed's velocity is taken at the body's centre of mass, so a log lying still on a
        // turning trailer is not mistaken for a sliding one.
        Vec3 rel = rb->velocity() - bed->GetPointVelocity(rb->worldCenterOfMass());
        Vec3 relSpin = rb->angularVelocity() - bed->angularVelocity();
        if (OnBed(*rb) && rel.Magnitude() < settleSpeed && relSpin.Magnitude() < 0.5f) {
            // The time must be unbroken: one step outside the box or above a speed limit starts it
            // again from zero.
            settled_[i] += dt;
            if (settled_[i] >= settleTime) {
                rb->AttachTo(*bed);
                settled_[i] = 0;
            }
        } else {
            settled_[i] = 0;
        }
    }
}

void CargoBed::OnCollisionEnter(const Collision& collision) {
    auto* bed = entity().GetComponent<Rigidbody>();
    if (!bed || carriedCount() == 0) return;
    Collider* mine = collision.thisCollider.Get();
    Rigidbody* other = collision.rigidbody.Get();
    Rigidbody* mineBody = mine ? mine->attachedRigidbody() : nullptr;
    // True when the collider on this side belongs to a carried body and not to the trailer itself.
    // Such a body touching the rig does not free the load by contact, but still goes through the
    // jolt test below.
    bool cargoTouched = mineBody && mineBody != bed && mineBody->carrier() == bed;
    if (cargoTouched && !InRig(other)) {
        ReleaseAll("contact");
        return;
    }
    // Impulse over mass is the change of speed: 30000 N·s on 10000 kg gives 3 m/s, above the
    // default 2.5. The floor of 1 keeps the division valid for a tiny mass.
    float jolt = collision.impulse.Magnitude() / std::max(bed->totalMass(), 1.0f);
    if (jolt > releaseImpulse) ReleaseAll("impact");
}

void CargoBed::Register(TypeRegistry& types) {
    types.Register<CargoBed>("CargoBed")
        .Field("cargo", &CargoBed::cargo)
        .Field("secureOnStart", &CargoBed::secureOnStart)
        .Field("releaseTilt", &CargoBed::releaseTilt)
        .Field("releaseAcceleration", &CargoBed::releaseAcceleration)
        .Field("releaseSideAcceleration", &CargoBed::releaseSideAcceleration)
        .Field("releaseLift", &CargoBed::releaseLift)
        .Field("releaseImpulse", &CargoBed::releaseImpulse)
        .Field("bedCenter", &CargoBed::bedCenter)
        .Field("bedSize", &CargoBed::bedSize)
        .Field("settleTime", &CargoBed::settleTime)
        .Field("settleSpeed", &CargoBed::settleSpeed)
        .State("releases", &CargoBed::releases_)
        .State("lastRelease", &CargoBed::lastRelease_)
        .Op("ReleaseAll", &CargoBed::ReleaseAll)
        .Op("SecureAll", &CargoBed::SecureAll);
}

}  // namespace th

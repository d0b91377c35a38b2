/*
 * Implements the behaviour shared by the two rig classes as static steps that keep all their state
 * in the rig passed in. In a frame, Follow first refreshes the target, speed and local velocity;
 * LateUpdate then runs the current view, which poses the rig from them. Drags and collisions
 * change orbit angles, shake offsets and the wanted field of view, which later updates consume.
 * Views are called through the rig's own methods, so a rig class decides what each one does.
 */
#include "game/camera/RigSteps.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Lens.h"
#include "game/camera/Halvor_Camera2.h"
#include "game/camera/TruckCam.h"
#include "game/state/Keys.h"

namespace th {

template <class Rig>
void RigSteps<Rig>::Create(Rig& rig) {
    Lens* lens = rig.entity().template GetComponentInChildren<Lens>();
    rig.thisCam = RefTo(lens);
    if (!lens) {
        rig.LogWarning(rig.TypeName() + " on '" + rig.entity().Path() +
                       "': no lens on the rig or its active children; the rig does nothing");
        return;
    }
    // Nothing refers to it afterwards; it marks the lens's line of sight for whoever looks.
    Entity& dir = rig.scene().CreateEntity(names::kCameraDirection, &lens->entity());
    dir.transform().SetLocalPosition({0, 0, 10});
    dir.transform().SetLocalRotation(Quat::Identity());
}

template <class Rig>
void RigSteps<Rig>::Spawned(Rig& rig) {
    if (Rig::OnQuorvCameraSpawned.HasListeners()) Rig::OnQuorvCameraSpawned.Invoke(rig.entity());
}

template <class Rig>
bool RigSteps<Rig>::Follow(Rig& rig) {
    Lens* lens = rig.thisCam.Get();
    if (!lens) return false;
    if (!rig.isRendering) {
        if (lens->entity().activeInHierarchy()) lens->entity().SetActive(false);
        return false;
    }
    if (!lens->entity().activeInHierarchy()) lens->entity().SetActive(true);
    // A frame that has to take the target ends here, so speed and velocity are first refreshed on
    // the next update.
    if (!rig.playerCar || !rig.playerRigid) {
        rig.GetTarget();
        return false;
    }
    const float dt = rig.engine().time().deltaTime;
    const Vec3 v = rig.playerRigid->velocity();
    rig.playerSpeed += (v.z - rig.playerSpeed) * Clamp01(5 * dt);
    // In the truck's own axes, so that x is the sideways speed from which TPS derives its tilt.
    rig.playerVelocity = rig.playerCar->transform().InverseTransformDirection(v);
    return true;
}

template <class Rig>
void RigSteps<Rig>::LateUpdate(Rig& rig) {
    using Mode = typename Rig::CameraMode;
    if (!rig.thisCam) return;
    Entity* car = rig.playerCar.Get();
    if (!car || !rig.playerRigid || !car->activeSelf()) return;

    switch (rig.cameraMode) {
        case Mode::TPS:
            rig.TPS();
            // TPS has already read `orbitRotation` when ORBIT renews it, so a drag reaches the
            // rig's position one late update later.
            if (rig.useOrbitInTPSCameraMode) rig.ORBIT();
            break;
        case Mode::FPS:
            rig.FPS();
            if (rig.useOrbitInHoodCameraMode) rig.ORBIT();
            break;
        case Mode::WHEEL:
            rig.WHEEL();
            break;
        case Mode::FIXED:
            rig.FIXED();
            break;
        case Mode::CINEMATIC:
            rig.CINEMATIC();
            break;
        case Mode::TOP:
            rig.TOP();
            break;
        default:
            break;
    }
    // The reset follows the first update of a new view.
    if (rig.cameraMode != rig.lastCameraMode) rig.ResetCamera();
    rig.lastCameraMode = rig.cameraMode;

    rig.autoChangeCameraTimer += rig.engine().time().deltaTime;
    if (rig.autoChangeCameraTimer > 10 && rig.useAutoChangeCamera) {
        rig.autoChangeCameraTimer = 0;
        AdvanceSwitchCount(rig);
    }
}

template <class Rig>
void RigSteps<Rig>::GetTarget(Rig& rig) {
    Entity* car = rig.playerCar.Get();
    if (!car) return;
    if (rig.TPSAutoFocus) rig.StartRoutine(rig.AutoFocus());
    // A car without a Rigidbody leaves this empty, and Follow then calls GetTarget again on the
    // next update.
    rig.playerRigid = RefTo(car->template GetComponent<Rigidbody>());
    rig.ResetCamera();
}

template <class Rig>
void RigSteps<Rig>::RemoveTarget(Rig& rig) {
    rig.transform().SetParent(nullptr, true);
    rig.playerCar.Reset();
    rig.playerRigid.Reset();
}

template <class Rig>
void RigSteps<Rig>::ResetCamera(Rig& rig) {
    rig.TPSTiltAngle = 0;
    // The shake is cleared before the pivot copies it below; otherwise the next chase update would
    // draw the pivot back toward an old impact.
    rig.collisionPos = Vec3::Zero();
    rig.collisionRot = Quat::Identity();
    Lens* lens = rig.thisCam.Get();
    if (lens) {
        lens->transform().SetLocalPosition(Vec3::Zero());
        lens->transform().SetLocalRotation(Quat::Identity());
    }
    if (Entity* pivot = rig.pivot.Get()) {
        pivot->transform().SetLocalPosition(rig.collisionPos);
        pivot->transform().SetLocalRotation(rig.collisionRot);
    }
    // The axes cross over: `orbitX` is the turn about y and `orbitY` the pitch about x. A start
    // rotation of (10, 30, 0) gives `orbitX` 30 and `orbitY` 10.
    rig.orbitX = rig.TPSStartRotation.y;
    rig.orbitY = rig.TPSStartRotation.x;
    // The start rotation applies to the first reset only.
    if (rig.TPSStartRotation != Vec3::Zero()) rig.TPSStartRotation = Vec3::Zero();
    // Gives the lens its perspective back after the top view, since TPS and FPS do not touch this
    // flag.
    if (lens) lens->orthographic = false;
}

template <class Rig>
void RigSteps<Rig>::AdvanceSwitchCount(Rig& rig) {
    const int32_t next = rig.cameraSwitchCount + 1;
    rig.cameraSwitchCount = next > 5 ? 0 : next;
}

template <class Rig>
void RigSteps<Rig>::TPS(Rig& rig) {
    const Time& time = rig.engine().time();
    const float dt = time.deltaTime;
    Transform& self = rig.transform();
    const Transform& truck = rig.playerCar->transform();
    const Vec3 truckPosition = truck.position();
    const Quat truckRotation = truck.rotation();

    // Chase target, then exponential smoothing once the game clock passes its first second.
    rig.wantedRotation = truckRotation;
    if (rig.TPSAutoReverse && rig.direction != 1)
        rig.wantedRotation = truckRotation * Quat::AngleAxis(180, Vec3::Up());
    // The exponential factor makes the smoothing nearly independent of frame rate: with a damping
    // of 5, one step of 0.02 s covers about 9.5 percent of the gap, and so do two steps of 0.01 s.
    // Until the first second has passed the rotation snaps, so the chase starts in line with the
    // truck.
    if (time.time > 1)
        rig.currentRotation =
            Quat::Lerp(rig.currentRotation, rig.wantedRotation, 1 - std::exp(-rig.TPSRotationDamping * dt));
    else
        rig.currentRotation = rig.wantedRotation;

    // Sideways tilt: full at 50 m/s of sideways speed.
    const float vx = rig.playerVelocity.x;
    // The sign opposes the sideways speed. At 25 m/s the clamp gives -1 and the last factor 0.5,
    // hence half the maximum, negative, times the multiplier. Below 1 m/s both factors shrink,
    // which keeps small slides almost level.
    rig.TPSTiltAngle =
        rig.TPSTiltMultiplier * rig.TPSTiltMaximum * Clamp(-vx, -1, 1) * std::min(std::fabs(vx) / 50, 1.0f);

    // Behind the truck along the chase direction, lower as the speed nears 100 km/h.
    const Vec3 look = (rig.currentRotation * rig.orbitRotation) * Vec3::Forward();
    Vec3 p = truckPosition - look * rig.TPSDistance;
    // At 20 m/s this is 0.72, so a height of 2 drops to 2 * (1 - 0.18) = 1.64. From 100 km/h on it
    // stays at three quarters.
    const float kmhOver100 = std::min(rig.playerRigid->velocity().Magnitude() * 3.6f / 100, 1.0f);
    p += Vec3::Up() * rig.TPSHeight * (1 - 0.25f * kmhOver100);
    rig.targetPosition = p;
    self.SetPosition(p);

    Vec3 aim = truckPosition;
    if (rig.TPSOffset != Vec3::Zero()) aim += truckRotation * rig.TPSOffset;
    self.LookAt(aim, Vec3::Up());
    // Shifted along the aimed axes without aiming again.
    self.SetPosition(self.position() + self.right() * rig.TPSOffsetX + self.up() * rig.TPSOffsetY);

    const float k = rig.playerSpeed / 100;
    const float pitch = rig.TPSPitchAngle * (k < 0 ? 1.0f : 1 - 0.25f * std::min(k, 1.0f));
    const float roll = rig.TPSYawAngle + Clamp(-rig.TPSTiltAngle, -rig.TPSTiltMaximum, rig.TPSTiltMaximum);
    self.SetRotation(self.rotation() * Quat::Euler(pitch, 0, roll));

    // The shake fades, and the pivot follows it.
    rig.collisionPos += (Vec3::Zero() - rig.collisionPos) * Clamp01(5 * dt);
    if (dt != 0) rig.collisionRot = Quat::Lerp(rig.collisionRot, Quat::Identity(), 5 * dt);
    // The pivot chases the offset at twice the rate at which the offset fades, so an impact swells
    // over a few frames instead of jumping.
    if (Entity* pivot = rig.pivot.Get()) {
        Transform& pt = pivot->transform();
        pt.SetLocalPosition(pt.localPosition() + (rig.collisionPos - pt.localPosition()) * Clamp01(10 * dt));
        pt.SetLocalRotation(Quat::Lerp(pt.localRotation(), rig.collisionRot, 10 * dt));
    }

    rig.targetFieldOfView = rig.TPSMinimumFOV + (rig.TPSMaximumFOV - rig.TPSMinimumFOV) *
                                                    std::min(std::fabs(rig.playerSpeed) / 150, 1.0f);

    // Must come last, because it tests the final position and may pull the rig in front of an
    // obstacle.
    if (rig.useOcclusion) rig.OccludeRay(truckPosition);
}

template <class Rig>
void RigSteps<Rig>::FPS(Rig& rig) {
    const float dt = rig.engine().time().deltaTime;
    Transform& self = rig.transform();
    const Quat truckRotation = rig.playerCar->transform().rotation();
    // At 0.02 s the factor reaches 1 and the view turns rigidly with the truck; at 0.01 s it
    // covers half the gap.
    self.SetRotation(Quat::Lerp(self.rotation(), truckRotation * rig.orbitRotation, 50 * dt));
}

template <class Rig>
void RigSteps<Rig>::TOP(Rig& rig) {
    Entity* car = rig.playerCar.Get();
    Lens* lens = rig.thisCam.Get();
    if (!car || !rig.playerRigid || !lens) return;
    lens->orthographic = rig.useOrthoForTopCamera;

    const float t = std::min(std::fabs(rig.playerSpeed) / 100, 1.0f);
    rig.distanceOffset = rig.maximumZDistanceOffset * t;
    const float size = rig.minimumOrtSize + (rig.maximumOrtSize - rig.minimumOrtSize) * t;
    // One value serves both lens kinds: as field of view in perspective and as size in
    // orthographic mode.
    rig.targetFieldOfView = size;
    lens->orthographicSize = size;

    const Transform& truck = car->transform();
    rig.targetPosition = truck.position() + (truck.rotation() * Vec3::Forward()) * rig.distanceOffset;
    rig.transform().SetPosition(rig.targetPosition);
    rig.transform().SetRotation(
        Quat::Euler(rig.topCameraAngle.x, rig.topCameraAngle.y, rig.topCameraAngle.z));
    // The rig stays on the followed point and the pivot backs away from it, so `topCameraAngle`
    // swings the view around that point.
    if (Entity* pivot = rig.pivot.Get()) pivot->transform().SetLocalPosition({0, 0, -rig.topCameraDistance});
}

template <class Rig>
void RigSteps<Rig>::ORBIT(Rig& rig) {
    const float dt = rig.engine().time().deltaTime;
    if (rig.orbitY < rig.minOrbitY)
        rig.orbitY = rig.minOrbitY;
    else if (rig.orbitY > rig.maxOrbitY)
        rig.orbitY = rig.maxOrbitY;

    // One step each way per update.
    float x = rig.orbitX;
    if (x < -360) x += 360;
    if (x > 360) x -= 360;
    // Dropping a whole turn leaves the orientation unchanged. 370 becomes 10, while 730 becomes
    // 370 and needs another update.
    if (x != rig.orbitX) rig.orbitX = x;

    rig.orbitRotation =
        Quat::Lerp(rig.orbitRotation, Quat::Euler(rig.orbitY, rig.orbitX, 0), rig.orbitSmooth * dt);

    if (rig.oldOrbitX != rig.orbitX) {
        rig.oldOrbitX = rig.orbitX;
        rig.orbitResetTimer = 2;
    }
    // After a change in `orbitX` alone, the else branch takes dt off the 2 just set, so a change
    // on either axis leaves the same 2 - dt.
    if (rig.oldOrbitY != rig.orbitY) {
        rig.oldOrbitY = rig.orbitY;
        rig.orbitResetTimer = 2 - dt;
    } else if (rig.orbitResetTimer > 0) {
        rig.orbitResetTimer -= dt;
    }

    // Only the wanted angles go to zero; `orbitRotation` eases back to them over the following
    // updates.
    if (rig.orbitReset && rig.orbitResetTimer <= 0 && rig.playerSpeed >= 200) {
        rig.orbitX = 0;
        rig.orbitY = 0;
    }
}

template <class Rig>
void RigSteps<Rig>::OccludeRay(Rig& rig, const Vec3& targetFollow) {
    RaycastHit hit;
    PhysicsWorld& physics = rig.scene().template Service<PhysicsWorld>();
    // Triggers are hit, as casts do by default; only the first hit counts, so a trigger in front of an
    // obstacle hides the obstacle.
    if (!physics.Linecast(targetFollow, rig.transform().position(), hit, rig.occlusionLayerMask)) return;
    if (Collider* c = hit.collider.Get(); c && c->isTrigger) return;
    // The line starts at the truck's position, so it can meet the truck's own colliders, which
    // must not pull the camera in.
    Transform* hitTransform = hit.transform();
    if (hitTransform && rig.playerCar && hitTransform->IsChildOf(rig.playerCar->transform())) return;
    rig.transform().SetPosition(hit.point + hit.normal * 0.2f);
}

template <class Rig>
void RigSteps<Rig>::Drag(Rig& rig, float dx, float dy, float divisor) {
    // The limits are not applied here but in ORBIT, before the angles are used. With a speed of 10
    // and a divisor of 250, 50 pixels to the right add 2 degrees.
    rig.orbitX += dx * rig.orbitXSpeed / divisor;
    rig.orbitY -= dy * rig.orbitYSpeed / divisor;
    rig.orbitResetTimer = 0;
}

template <class Rig>
Vec3 RigSteps<Rig>::WeightedImpact(const Vec3& relativeVelocity, const Vec3& normal, const Vec3& up) {
    // A normal along `up`, as on landing, weighs 0, and a horizontal one, as at a wall, weighs 1.
    // A dot product of 0.6 leaves 0.4 of the velocity.
    const float f = 1 - std::fabs(Vec3::Dot(up, normal));
    return relativeVelocity * f;
}

template <class Rig>
void RigSteps<Rig>::Collision(Rig& rig, const th::Collision& collision) {
    using Mode = typename Rig::CameraMode;
    if (!rig.enabled() || !rig.isRendering || rig.cameraMode != Mode::TPS || !rig.TPSCollision) return;
    if (collision.contacts.empty()) return;
    Lens* lens = rig.thisCam.Get();
    if (!lens) return;

    const Vec3 rv = collision.relativeVelocity;
    const Vec3 n = collision.contacts.front().normal;
    const Vec3 cv = WeightedImpact(rv, n, rig.transform().up());
    const float m = cv.Magnitude();
    const Vec3 d = m > 1e-5f ? cv / m : Vec3::Zero();
    // The product is the part of the weighted velocity along the normal. Against a wall, 6 m/s
    // head-on passes, but at 30 degrees to its surface only 3 remains and is ignored.
    if (!(m * std::fabs(Vec3::Dot(n, d)) >= 5)) return;

    // A weighted 15 m/s along one axis gives 0.5, hence an offset of -2.5 and a turn of -5
    // degrees. Offsets of successive hits add up, while the rotation is replaced.
    rig.collisionVector = rig.transform().InverseTransformDirection(cv) / 30;
    rig.collisionPos += rig.collisionVector * -5;
    const Vec3& c = rig.collisionVector;
    rig.collisionRot = Quat::Euler(-10 * c.z, -10 * c.y, -10 * c.x);
    // Lasts until the next TPS update, which computes the field of view from the speed again.
    rig.targetFieldOfView = lens->fieldOfView - std::min(rv.Magnitude(), 15.0f);
}

template <class Rig>
Routine RigSteps<Rig>::FocusCountdown(const Time& time, float seconds) {
    float timer = seconds;
    // The first step stands outside the loop, so even a countdown of 0 waits one frame. `time` is
    // held by reference: each resumption reads the current frame's delta, and the clock must
    // outlive the routine.
    timer -= time.deltaTime;
    co_await NextFrame();
    while (timer > 0) {
        timer -= time.deltaTime;
        co_await NextFrame();
    }
}

template <class Rig>
void RigSteps<Rig>::RegisterOperations(TypeBuilder<Rig>& type) {
    // The counter advance first, so that a call without an argument finds it.
    type.Op("RemoveTarget", &Rig::RemoveTarget)
        .Op("ChangeCamera", static_cast<void (Rig::*)()>(&Rig::ChangeCamera))
        .Op("ChangeCamera", static_cast<void (Rig::*)(int32_t)>(&Rig::ChangeCamera))
        .Op("ToggleCamera", &Rig::ToggleCamera);
}

// The template bodies are defined in this source file, so a rig class used elsewhere needs its
// instantiation here to link.
template class RigSteps<TruckCam>;
template class RigSteps<Halvor_Camera2>;

}  // namespace th

#pragma once
// The steps TruckCam and Halvor_Camera2 have in common: target handling, reset, the late-update
// dispatch, every view, the orbit step, occlusion, collision shake and the framing countdown. The two
// rig classes are separate components with their own defaults, events, field-of-view rules and drag
// divisors; each forwards to these steps, which are instantiated for exactly those two classes.

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace th {

struct Collision;
struct Time;

template <class Rig>
class RigSteps {
public:
    // Creation: finds the lens and adds "Camera Direction" 10 m ahead of it.
    static void Create(Rig& rig);
    // Enabling: tells the rig class's listeners.
    static void Spawned(Rig& rig);
    // Per-frame steps shared by both rigs (everything but the lens's field of view). True when the rig
    // has its target and is rendering, so that the caller applies its own field-of-view rule.
    static bool Follow(Rig& rig);
    static void LateUpdate(Rig& rig);

    static void GetTarget(Rig& rig);
    static void RemoveTarget(Rig& rig);
    static void ResetCamera(Rig& rig);
    static void AdvanceSwitchCount(Rig& rig);

    static void TPS(Rig& rig);
    static void FPS(Rig& rig);
    static void TOP(Rig& rig);
    static void ORBIT(Rig& rig);
    static void OccludeRay(Rig& rig, const Vec3& targetFollow);

    // Turns the orbit by a drag of (dx, dy), each scaled by the orbit speed over `divisor`.
    static void Drag(Rig& rig, float dx, float dy, float divisor);
    static void Collision(Rig& rig, const th::Collision& collision);

    static void RegisterOperations(TypeBuilder<Rig>& type);

    // A framing routine: counts `seconds` of frame time down, one step per frame, then ends.
    static Routine FocusCountdown(const Time& time, float seconds);

    // The impact velocity weighted by how far the contact normal lies from `up`; zero when the
    // contact normal is parallel to it.
    static Vec3 WeightedImpact(const Vec3& relativeVelocity, const Vec3& normal, const Vec3& up);
};

}  // namespace th

#pragma once
// The autopilot drives the truck along the mission's route into the delivery zone with the real vehicle
// controls (the input axes "Vertical" and "Horizontal", as a keyboard or gamepad would set them), stops
// there and presses the park button through its onClick, as a player would. Where a blaster travels with
// the truck (a TreeExplosion in the scene), it presses "Fire1" as the key would when solid trees stand on
// the route ahead, or, told to stop there, comes to a stand before them. It proves every mission can be
// won, and `timberhaul play --autopilot` shows it in the window.

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace th {

class Engine;
class Scene;
class ScenarioRunner;
class MissionRoute;

class Autopilot {
public:
    enum class Status {
        // No mission with a route, or no truck yet.
        Waiting,
        Driving,
        // In the delivery zone, braking to a stop before pressing the park button.
        Parking,
        Delivered,
        // The run was lost (time, fuel, water) before it was delivered.
        Lost,
        // Told to stop before trees on the way, it stands in front of them.
        Blocked,
    };

    // `stopWhenBlocked`: stand still before solid trees on the way instead of blasting them.
    explicit Autopilot(Engine& engine, bool stopWhenBlocked = false)
        : engine_(engine), stopWhenBlocked_(stopWhenBlocked) {}

    // Sets the driving axes for the coming frame of `dt` seconds; call it before each frame.
    Status Step(float dt);
    // Lets go of the controls.
    void Release();

    static const char* StatusName(Status s);

private:
    struct Aim {
        Vec3 target;
        float remaining = 0;  // metres along the route to its end
        float bend = 0;       // degrees of heading change on the stretch ahead
    };
    Aim AimAlongRoute(const MissionRoute& route, const Vec3& position, float lookAhead);
    // A solid tree stands on the truck's way within the reach of a blaster travelling with it.
    bool BlockedAhead(Scene& scene, const Vec3& position, const Vec3& forward) const;
    // Brakes against the motion; true once the truck stands.
    bool Brake();
    void Reset();

    Engine& engine_;
    bool stopWhenBlocked_ = false;
    Ref<MissionRoute> route_;
    size_t segment_ = 0;
    bool havePosition_ = false;
    Vec3 lastPosition_;
    // Forward speed of the truck in m/s, measured from its motion.
    float speed_ = 0;
    float stuckSeconds_ = 0;
    float reverseSeconds_ = 0;
    float pedal_ = 0;
    bool fireHeld_ = false;
    float blastCooldown_ = 0;
    int blasts_ = 0;

public:
    // Blasts so far in this mission.
    int blasts() const { return blasts_; }
};

// Gives the runner its {"autopilot": "deliver", "timeout": S} step, "approach": drive on until solid trees
// block the way (a mission with a blaster) and stop before them, and "drive": drive the route for the whole
// timeout, for tours and screenshots along the road.
void InstallAutopilot(ScenarioRunner& runner, Engine& engine);

}  // namespace th

#pragma once
// The autopilot drives the truck along the mission's route into the delivery zone with the real vehicle
// controls (the input axes "Vertical" and "Horizontal", as a keyboard or gamepad would set them), stops
// there and presses the park button through its onClick, as a player would. It proves every mission
// can be won, and `timberhaul play --autopilot` shows it in the window.

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace th {

class Engine;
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
    };

    explicit Autopilot(Engine& engine) : engine_(engine) {}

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
    void Reset();

    Engine& engine_;
    Ref<MissionRoute> route_;
    size_t segment_ = 0;
    bool havePosition_ = false;
    Vec3 lastPosition_;
    // Forward speed of the truck in m/s, measured from its motion.
    float speed_ = 0;
    float stuckSeconds_ = 0;
    float reverseSeconds_ = 0;
    float pedal_ = 0;
};

// Gives the runner its {"autopilot": "deliver", "timeout": S} step.
void InstallAutopilot(ScenarioRunner& runner, Engine& engine);

}  // namespace th

#pragma once
// A truck's engine and automatic gearbox: torque over engine speed, the choice of gear, and the drive
// force it puts on the road. Owned by VehicleController; plain data in, force out.

#include <vector>

namespace th {

class Drivetrain {
public:
    struct Settings {
        float peakTorque = 1800;  // N·m, at mid revs
        float idleRpm = 700;
        float maxRpm = 2500;  // the limiter cuts the drive above this
        std::vector<float> gears{6.2f, 4.1f, 2.8f, 1.9f, 1.35f, 1.0f};
        float reverseRatio = 5.5f;
        float finalDrive = 4.3f;
        float efficiency = 0.85f;
        float wheelRadius = 0.5f;  // metres
        float shiftTime = 0.25f;   // seconds with little drive while a gear changes
    };

    void Configure(const Settings& s);
    // One step: `wheelSpeed` is the driven tyres' forward speed over the ground (m/s), `throttle` 0 to 1.
    // Returns the drive force at the tyres, N; negative while `reverse`.
    float Step(float wheelSpeed, float throttle, bool reverse, float dt);

    // -1 reverse, 1 to the number of gears forward.
    int gear() const { return reverse_ ? -1 : gear_ + 1; }
    float rpm() const { return rpm_; }
    // Torque of the engine at `rpm` with full throttle, N·m.
    float TorqueAt(float rpm) const;
    // Speed at the limiter in the top gear, m/s.
    float TopGearSpeed() const;

private:
    float Ratio() const;

    Settings s_;
    int gear_ = 0;
    bool reverse_ = false;
    float rpm_ = 700;
    float shiftTimer_ = 0;
};

}  // namespace th

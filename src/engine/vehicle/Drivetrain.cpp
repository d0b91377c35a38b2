#include "engine/vehicle/Drivetrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace th {

namespace {
// Engine speed shares of the limiter at which the gearbox changes up and down.
constexpr float kUpshift = 0.9f;
constexpr float kDownshift = 0.5f;
}  // namespace

void Drivetrain::Configure(const Settings& s) {
    s_ = s;
    if (s_.gears.empty()) s_.gears = {1.0f};
    s_.wheelRadius = std::max(0.05f, s_.wheelRadius);
    s_.maxRpm = std::max(s_.idleRpm + 100, s_.maxRpm);
    gear_ = std::clamp(gear_, 0, static_cast<int>(s_.gears.size()) - 1);
    rpm_ = s_.idleRpm;
}

float Drivetrain::Ratio() const {
    return (reverse_ ? s_.reverseRatio : s_.gears[gear_]) * s_.finalDrive;
}

float Drivetrain::TorqueAt(float rpm) const {
    if (rpm >= s_.maxRpm) return 0;
    float x = Clamp01((rpm - s_.idleRpm) / (s_.maxRpm - s_.idleRpm));
    // Full torque in the middle of the range, 70 % at idle and at the limiter.
    return s_.peakTorque * (0.7f + 0.3f * std::sin(kPi * x));
}

float Drivetrain::TopGearSpeed() const {
    float wheelRpm = s_.maxRpm / (s_.gears.back() * s_.finalDrive);
    return wheelRpm * 2 * kPi * s_.wheelRadius / 60.0f;
}

float Drivetrain::Step(float wheelSpeed, float throttle, bool reverse, float dt) {
    if (reverse != reverse_) {
        reverse_ = reverse;
        gear_ = 0;
        shiftTimer_ = s_.shiftTime;
    }
    auto engineRpm = [&](int g) {
        float ratio = (reverse_ ? s_.reverseRatio : s_.gears[g]) * s_.finalDrive;
        return std::fabs(wheelSpeed) / s_.wheelRadius * 60.0f / (2 * kPi) * ratio;
    };
    if (!reverse_) {
        int top = static_cast<int>(s_.gears.size()) - 1;
        if (gear_ < top && engineRpm(gear_) > kUpshift * s_.maxRpm) {
            ++gear_;
            shiftTimer_ = s_.shiftTime;
        } else if (gear_ > 0 && engineRpm(gear_) < kDownshift * s_.maxRpm &&
                   engineRpm(gear_ - 1) < 0.8f * s_.maxRpm) {
            --gear_;
            shiftTimer_ = s_.shiftTime;
        }
    }
    shiftTimer_ = std::max(0.0f, shiftTimer_ - dt);
    // Below idle the clutch slips: the engine stays at idle and pulls with its idle torque.
    rpm_ = std::max(s_.idleRpm, engineRpm(gear_));
    float torque = TorqueAt(rpm_) * Clamp01(throttle);
    if (shiftTimer_ > 0) torque *= 0.3f;
    float force = torque * Ratio() * s_.efficiency / s_.wheelRadius;
    return reverse_ ? -force : force;
}

}  // namespace th

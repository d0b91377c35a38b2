/*
 * Steps a drivetrain with default settings through speed sweeps and long fixed steps, checking
 * gear choice, the torque curve, the limiter and reverse.
 */
#include <gtest/gtest.h>

#include "engine/vehicle/Drivetrain.h"

using namespace th;

namespace {

TEST(Drivetrain, ChangesUpWithSpeedAndDownAgain) {
    Drivetrain d;
    Drivetrain::Settings s;
    d.Configure(s);
    int last = 1;
    // Speed only rises here, so a drop in gear would mean shifting back and forth.
    for (float v = 0; v < d.TopGearSpeed(); v += 0.25f) {
        d.Step(v, 1, false, 1.0f / 60.0f);
        ASSERT_GE(d.gear(), last) << "at " << v << " m/s";
        last = d.gear();
    }
    EXPECT_EQ(last, static_cast<int>(s.gears.size()));
    for (float v = d.TopGearSpeed(); v > 0; v -= 0.25f) d.Step(v, 0, false, 1.0f / 60.0f);
    EXPECT_EQ(d.gear(), 1);
}

TEST(Drivetrain, PullsHardestInLowGearsStopsAtTheLimiterAndReverses) {
    Drivetrain d;
    Drivetrain::Settings s;
    d.Configure(s);
    float launch = d.Step(0, 1, false, 1);  // one long step: past the shift pause
    launch = d.Step(0, 1, false, 1);
    EXPECT_GT(launch, 0);
    EXPECT_FLOAT_EQ(d.rpm(), s.idleRpm);  // the clutch slips below idle
    EXPECT_FLOAT_EQ(d.Step(0, 0, false, 1), 0);
    // Torque peaks halfway between idle and maximum speed.
    EXPECT_NEAR(d.TorqueAt((s.idleRpm + s.maxRpm) / 2), s.peakTorque, 1e-3f);
    EXPECT_FLOAT_EQ(d.TorqueAt(s.maxRpm + 1), 0);
    // Several long steps let it climb to top gear before the limiter is measured.
    for (int i = 0; i < 5; ++i) d.Step(d.TopGearSpeed() * 1.05f, 1, false, 1);
    EXPECT_FLOAT_EQ(d.Step(d.TopGearSpeed() * 1.05f, 1, false, 1), 0);  // over the limiter in top gear
    d.Step(0, 1, true, 1);
    float back = d.Step(0, 1, true, 1);
    EXPECT_LT(back, 0);
    EXPECT_EQ(d.gear(), -1);
    // Both pulls start from standstill, so they differ only by gear ratio: reverse over first.
    EXPECT_NEAR(-back, launch * s.reverseRatio / s.gears[0], 1);
}

}  // namespace

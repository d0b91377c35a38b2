// The rolling body driven by torque in the 2D world and the turntable.

#include <cmath>

#include "WorldFixture.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/world/CircleMoverSample.h"
#include "game/world/RotateCamera.h"

namespace th::test {
namespace {

// Each test starts from a fresh movers.json. Mover and Body both reach into the entity "Wheel", so
// the torque set on the one shows as spin on the other.
class MoversTest : public WorldTest {
protected:
    void SetUp() override { LoadFile("movers.json"); }
    CircleMoverSample& Mover() { return On<CircleMoverSample>("Wheel"); }
    Rigidbody2D& Body() { return On<Rigidbody2D>("Wheel"); }
    // The angle runs clockwise from +z, so facing +z gives 0 and facing +x gives 90. It wraps at
    // 180, which is why the full turn is checked with Quat::Angle instead.
    float Heading(const std::string& path) {
        Vec3 f = At(path).transform().forward();
        return std::atan2(f.x, f.z) * kRad2Deg;
    }
};

TEST_F(MoversTest, TheRollingBodyTurnsClockwiseForPositiveInputAndStopsBeingDrivenOnRelease) {
    Frames(30);
    EXPECT_EQ(Mover().torque, 0) << "no input, no torque";
    EXPECT_NEAR(Body().angularVelocity(), 0, 1e-3f);
    EXPECT_TRUE(Mover().rb.Is(&Body()));

    engine->input().SetAxis("Horizontal", 1);
    Frames(1);
    // Full input gives 150 scaled by the 1/60 s frame, which is 2.5; half input to the left gives
    // -1.25 below. Positive torque goes with negative angular velocity.
    EXPECT_FLOAT_EQ(Mover().torque, 150.0f / 60.0f);
    Frames(60);
    EXPECT_LT(Body().angularVelocity(), -90) << "degrees per second, clockwise";
    EXPECT_GT(At("Wheel").transform().position().x, 0.3f) << "rolls to the right";

    engine->input().SetAxis("Horizontal", -0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(Mover().torque, -75.0f / 60.0f);

    engine->input().SetAxis("Horizontal", 0);
    Frames(1);
    EXPECT_EQ(Mover().torque, 0);
}

// A wheel hanging free (no gravity, no contact, no drag) shows when the torque acts: physics steps come
// before the frame's Update, so each frame's steps use the torque of the frame before.
TEST_F(MoversTest, TheTorqueOfOneFrameDrivesThePhysicsStepsOfTheNext) {
    Rigidbody2D& free = On<Rigidbody2D>("FreeWheel");
    auto spinUp = [&] {
        // Only the change over one frame is returned, so spin gained earlier does not count.
        float before = free.angularVelocity();
        Frames(1);
        return free.angularVelocity() - before;
    };
    // A frame without input leaves a torque of 0 for the next step to use.
    Frames(1);
    engine->input().SetAxis("Horizontal", 1);
    EXPECT_EQ(spinUp(), 0) << "the torque is worked out after this frame's step";
    float driven = spinUp();
    EXPECT_LT(driven, -1);
    engine->input().SetAxis("Horizontal", 0);
    EXPECT_NEAR(spinUp(), driven, std::fabs(driven) * 1e-3f) << "the last frame's torque, once more";
    EXPECT_NEAR(spinUp(), 0, 1e-4f) << "released: no driving torque";
}

TEST_F(MoversTest, ATurntableAt30DegreesASecondTurnsOnceIn12Seconds) {
    // 3 s at 30 degrees a second make 90, and 9 s more bring it to 360, which is the starting
    // rotation again.
    Seconds(3);
    EXPECT_NEAR(Heading("Stand"), 90, 0.05f) << "a quarter turn, clockwise seen from above";
    Seconds(9);
    EXPECT_LT(Quat::Angle(At("Stand").transform().rotation(), Quat::Identity()), 0.1f) << "one full turn";
    EXPECT_EQ(At("Still").transform().rotation(), Quat::Identity()) << "a rate of 0 stands still";

    engine->time().timeScale = 0;
    Quat now = At("Stand").transform().rotation();
    Frames(30);
    EXPECT_EQ(At("Stand").transform().rotation(), now) << "time stopped";
}

}  // namespace
}  // namespace th::test

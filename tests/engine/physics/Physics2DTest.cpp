/*
 * Checks a 2D body through the whole engine: torque and impulses go in through Rigidbody2D, frames
 * are run, and the entity's transform is read back. The fixture registers the physics types and
 * worlds before it loads the scene, which must hold a Ball with a Rigidbody2D, as the helpers
 * dereference both unchecked.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/physics/Rigidbody2D.h"

using namespace th;
using namespace th::test;

namespace {

class Physics2DTest : public testing::Test {
protected:
    Physics2DTest() : engine(TestConfig(std::string(TIMBERHAUL_TEST_ROOT) + "/engine/physics/data")) {
        InstallPhysics(engine);
        engine.LoadSceneFileNow(engine.config().assetDir / "scenes" / "roll2d.json", 1);
    }
    Entity& Ball() { return *engine.scene()->Find("Ball"); }
    Rigidbody2D& Body() { return *Ball().GetComponent<Rigidbody2D>(); }
    Engine engine;
};

TEST_F(Physics2DTest, NegativeTorqueRollsTheBodyClockwiseToTheRight) {
    for (int i = 0; i < 120; ++i) {
        Body().AddTorque(-2.0f);
        engine.Frame(1.0f / 60.0f);
    }
    EXPECT_LT(Body().angularVelocity(), -30.0f);  // degrees per second, clockwise
    Vec3 p = Ball().transform().position();
    EXPECT_GT(p.x, 0.5f);
    EXPECT_NEAR(p.y, 0.5f, 0.02f);  // resting on the ground, not falling through
    // The entity shows the body's turn about z.
    EXPECT_LT(Quat::Angle(Ball().transform().rotation(), Quat::Euler(0, 0, Body().rotation())), 0.01f);
}

// The impulse shows in the angular velocity without a frame in between. The moved ball then hangs
// clear of the ground, so its spin cannot roll it sideways, and z keeps the 2 it was given.
TEST_F(Physics2DTest, WithoutTorqueTheBodyStaysAndImpulsesSpinItAtOnce) {
    engine.Frame(1.0f / 60.0f);
    EXPECT_NEAR(Ball().transform().position().x, 0, 1e-4f);
    Body().AddTorque(0.5f, ForceMode2D::Impulse);
    EXPECT_GT(Body().angularVelocity(), 0.0f);
    Ball().transform().SetPosition({3, 5, 2});
    engine.Frame(1.0f / 60.0f);
    EXPECT_NEAR(Ball().transform().position().x, 3, 0.05f);
    EXPECT_FLOAT_EQ(Ball().transform().position().z, 2);
}

}  // namespace

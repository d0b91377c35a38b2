/*
 * Checks the parts of a run that depend on the placed truck: its headlights, the rain attached to
 * it and the minimap camera that follows it. The truck is already there when the scene has loaded,
 * while the rain and the camera take it up after a delay counted in frames. The tests therefore
 * look just before and just after each delay, and move the truck to tell a real link from a
 * position that happens to match.
 */
#include "RunFixture.h"
#include "engine/render/Light.h"
#include "game/run/CarLight.h"
#include "game/run/MiniMap.h"

namespace th::test {
namespace {

class LightsRainMiniMapTest : public RunFixture {
protected:
    bool On(const std::string& light) { return Get<Light>("TestTruck0/" + light).enabled(); }
};

TEST_F(LightsRainMiniMapTest, HeadlightsFollowTheFlagAndEveryRunStartsWithThemOff) {
    // Set before loading, so that the reset at the start of the run can be seen.
    CarLight::isLighting = true;
    Load(1);
    EXPECT_NE(S().Find("TestTruck0"), nullptr);  // the truck is placed while the scene wakes
    Frames(1);
    EXPECT_FALSE(CarLight::isLighting);
    EXPECT_FALSE(On("HeadL"));
    EXPECT_FALSE(On("HeadR"));
    EXPECT_TRUE(On("Extra"));  // a third entry is never switched

    CarLight::isLighting = true;
    // Extra now stands against the flag. Together with the check above, where it was on while the
    // flag was off, this shows that it is left alone in both directions.
    Get<Light>("TestTruck0/Extra").SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(On("HeadL"));
    EXPECT_TRUE(On("HeadR"));
    EXPECT_FALSE(On("Extra"));

    // The run is replayed with the lights on: the new run starts with them off.
    E().LoadScene(1);
    Frames(2);
    EXPECT_FALSE(CarLight::isLighting);
    EXPECT_FALSE(On("HeadL"));
    EXPECT_FALSE(On("HeadR"));
}

TEST_F(LightsRainMiniMapTest, RainIsAttachedToTheTruckHalfASecondInKeepingItsWorldPosition) {
    Load(1);
    Frames(1);
    Entity& rain = At("Rain");
    // With the frame above this makes 28, or 0.47 s; four more reach 0.53 s, past the half second.
    Frames(27);
    EXPECT_EQ(rain.parent(), nullptr);
    Frames(4);
    ASSERT_NE(rain.parent(), nullptr);
    EXPECT_EQ(rain.parent()->name(), "TestTruck0");
    EXPECT_EQ(rain.transform().position(), Vec3(3, 25, -4));
    // The truck moves 100 along x from its spawn at x = 10, and the rain goes from 3 to 103 with
    // it.
    At("TestTruck0").transform().SetPosition({110, 2, 20});
    EXPECT_EQ(rain.transform().position(), Vec3(103, 25, -4));
}

TEST_F(LightsRainMiniMapTest, MiniMapStaysForTwoSecondsThenFollowsAndTurnsWithTheTruck) {
    Load(1);
    Frames(1);
    Entity& cam = At("MiniCam");
    const Quat start = cam.transform().rotation();
    Entity& truck = At("TestTruck0");
    // The truck has to move here: with a parked one, a camera that began to follow too early would
    // be harder to notice.
    for (int i = 0; i < 112; ++i) {  // about 1.9 s, the truck on the move
        truck.transform().SetPosition({10.0f + i, 2, 20});
        Frames(1);
        ASSERT_EQ(cam.transform().position(), Vec3(100, 100, 100)) << "frame " << i;
        ASSERT_TRUE(Quat::Angle(cam.transform().rotation(), start) < 1e-3f);
    }
    Frames(12);
    EXPECT_EQ(State(Get<MiniMap>("MiniCam"), "isFinded"), true);
    // The camera is placed from the Body child, not the truck's root. It looks straight down (90)
    // and takes its heading, here 30, from the truck.
    Vec3 body = At("TestTruck0/Body").transform().position();
    EXPECT_EQ(cam.transform().position(), body + Vec3(0, 60, -5));
    EXPECT_TRUE(Quat::Angle(cam.transform().rotation(), Quat::Euler(90, 30, 0)) < 1e-2f);

    // Turning the truck turns the camera, not its offset.
    truck.transform().SetRotation(Quat::Euler(0, 120, 0));
    Frames(1);
    // Read again because turning the root can also move the child.
    body = At("TestTruck0/Body").transform().position();
    EXPECT_EQ(cam.transform().position(), body + Vec3(0, 60, -5));
    EXPECT_TRUE(Quat::Angle(cam.transform().rotation(), Quat::Euler(90, 120, 0)) < 1e-2f);
}

}  // namespace
}  // namespace th::test

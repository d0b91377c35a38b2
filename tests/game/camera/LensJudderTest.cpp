// A truck driving past at steady speed must hold still in the picture: the lens is drawn from the same
// moment between two physics steps as the truck's meshes. Checked at 60, 90 and 144 Hz with frame times
// that wander by up to 5 %, on a 1280 × 720 frame.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "LensProjection.h"
#include "RigFixture.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/VehicleController.h"

using namespace th;
using namespace th::test;

namespace {

class LensJudderTest : public testing::TestWithParam<int> {};

TEST_P(LensJudderTest, TheTruckMovesLessThanHalfAPixelBetweenFrames) {
    const float hz = float(GetParam());
    EngineConfig c;
    c.echoLog = false;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    auto engine = CreateGameEngine(c);
    engine->types().ResetAllStatics();
    engine->LoadSceneFileNow(CameraDataDir() + "/scenes/flat_run.json", 1);
    Scene& scene = *engine->scene();
    Entity& truck = *scene.FindWithTag("Vehicle");
    auto& controller = *truck.GetComponent<VehicleController>();
    auto* rig = scene.FindObjectOfType<TruckCam>();
    ASSERT_NE(rig, nullptr);
    PhysicsWorld& physics = scene.Service<PhysicsWorld>();

    std::mt19937 rng(GetParam());
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    auto frame = [&] { engine->Frame((1 + jitter(rng)) / hz); };
    // Up to about 40 km/h and held there, straight ahead.
    for (int i = 0; i < int(25 * hz) && controller.speedKmh() < 40; ++i) {
        engine->input().SetAxis("Vertical", 1);
        frame();
    }
    ASSERT_GT(controller.speedKmh(), 35);

    float worst = 0, worstStepped = 0;
    Vec2 last, lastStepped;
    for (int i = 0; i < int(4 * hz); ++i) {
        engine->input().SetAxis("Vertical", controller.speedKmh() < 40 ? 0.7f : 0.2f);
        frame();
        Vec3 p;
        Quat q;
        physics.InterpolatedPose(truck, p, q);  // where the truck's meshes are drawn
        LensFrame drawn = LensFrame::Of(*rig->thisCam);
        // For comparison, the lens at the pose of the last physics step.
        LensFrame stepped = drawn;
        stepped.eye = rig->thisCam->transform().position();
        Quat sq = rig->thisCam->transform().rotation();
        stepped.right = sq * Vec3::Right();
        stepped.up = sq * Vec3::Up();
        stepped.forward = sq * Vec3::Forward();
        auto px = drawn.Pixel(p), spx = stepped.Pixel(p);
        ASSERT_TRUE(px && spx);
        if (i > 0) {
            worst = std::max(worst, (*px - last).Magnitude());
            worstStepped = std::max(worstStepped, (*spx - lastStepped).Magnitude());
        }
        last = *px;
        lastStepped = *spx;
    }
    std::printf(
        "%.0f Hz: the truck moves at most %.2f px a frame (%.2f px with the lens at the stepped pose)\n", hz,
        worst, worstStepped);
    EXPECT_LE(worst, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(RefreshRates, LensJudderTest, testing::Values(60, 90, 144),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Hz";
                         });

}  // namespace

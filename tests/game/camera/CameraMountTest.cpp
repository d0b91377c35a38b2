// The hood view from the truck template's mount: the rig stands at the driver's eyes and rides there with
// the truck, whatever view it came from; leaving the view hands the position back to the chase view.

#include <gtest/gtest.h>

#include "RigFixture.h"
#include "game/camera/CameraMount.h"

using namespace th;
using namespace th::test;

namespace {

TEST(CameraMountTest, TheHoodViewStandsAtItsMountAndRidesWithTheTruck) {
    EngineConfig c;
    c.echoLog = false;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    auto engine = CreateGameEngine(c);
    engine->types().ResetAllStatics();
    engine->LoadSceneFileNow(CameraDataDir() + "/scenes/flat_run.json", 1);
    Scene& scene = *engine->scene();
    auto* rig = scene.FindObjectOfType<TruckCam>();
    Entity* mount = scene.Find("Hauler/Tractor/HoodMount");
    ASSERT_TRUE(rig && mount);
    ASSERT_EQ(mount->GetComponent<CameraMount>()->view, 1);
    Entity& truck = *rig->playerCar;

    // From the top view (which pulls the lens far up) and from the chase view alike.
    for (int32_t from : {5, 0}) {
        rig->ChangeCamera(from);
        for (int i = 0; i < 30; ++i) engine->Frame(kDt);
        rig->ChangeCamera(1);
        engine->input().SetAxis("Vertical", 1);
        for (int i = 0; i < 120; ++i) {
            engine->Frame(kDt);
            ExpectNear(rig->transform().position(), mount->transform().position(), 1e-3f);
            ExpectNear(rig->thisCam->transform().position(), mount->transform().position(), 1e-3f);
        }
        engine->input().SetAxis("Vertical", 0);
        // Looking the way the truck does, from above its front axle.
        EXPECT_GT(Vec3::Dot(rig->transform().forward(), truck.transform().forward()), 0.99f);
        Vec3 local = truck.transform().InverseTransformPoint(rig->transform().position());
        EXPECT_GT(local.y, 1.5f);
        EXPECT_GT(local.z, 1.0f);
    }
    rig->ChangeCamera(0);
    for (int i = 0; i < 5; ++i) engine->Frame(kDt);
    Vec3 behind = truck.transform().InverseTransformPoint(rig->targetPosition);
    EXPECT_LT(behind.z, -10.0f);
}

}  // namespace

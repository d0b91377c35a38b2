// The rig as the truck templates carry it: followed from the first frame, the lens the screen shows,
// and shaken by the truck's own collisions through the relay.

#include "game/camera/CameraShakeRelay.h"

#include "RigFixture.h"
#include "engine/vehicle/VehicleController.h"

using namespace th;
using namespace th::test;

namespace {

class CameraShakeRelayTest : public testing::Test {
protected:
    CameraShakeRelayTest() {
        EngineConfig c;  // the game's own templates
        c.assetDir = TIMBERHAUL_ASSET_DIR;
        c.echoLog = false;
        engine = CreateGameEngine(c);
        engine->types().ResetAllStatics();
        engine->LoadSceneFileNow(CameraDataDir() + "/scenes/template_rig.json", 1);
        Scene& s = *engine->scene();
        tractor = s.Find("Ranger/Tractor");
        rig = s.Find("Ranger/Tractor/CameraRig")->GetComponent<TruckCam>();
    }
    std::unique_ptr<Engine> engine;
    Entity* tractor = nullptr;
    TruckCam* rig = nullptr;
};

TEST_F(CameraShakeRelayTest, TheTemplatesRigFollowsItsTractorFromTheFirstFrame) {
    ASSERT_NE(rig, nullptr);
    engine->Frame(kDt);
    EXPECT_EQ(rig->playerRigid.Get(), tractor->GetComponent<Rigidbody>());
    EXPECT_EQ(Lens::Main(*engine->scene()), rig->thisCam.Get());
    const Transform& t = tractor->transform();
    ExpectNear(rig->targetPosition, t.position() - t.forward() * 12 + Vec3(0, 6, 0), 0.05f);
}

TEST_F(CameraShakeRelayTest, DrivingIntoAWallShakesTheLens) {
    engine->input().SetAxis("Vertical", 1);
    float strongest = 0;
    for (int i = 0; i < 20 * 60 && strongest == 0; ++i) {
        engine->Frame(kDt);
        strongest = std::max(strongest, rig->collisionVector.Magnitude());
    }
    EXPECT_GT(strongest, 0);
    // The first shake is the wall's (its face is at z = 39; the cab's front 2.8 m ahead of the tractor).
    EXPECT_GT(tractor->transform().position().z, 33);
}

TEST_F(CameraShakeRelayTest, NoShakeOnceTheRelayIsDisabled) {
    rig->entity().GetComponent<CameraShakeRelay>()->SetEnabled(false);
    engine->input().SetAxis("Vertical", 1);
    for (int i = 0; i < 12 * 60; ++i) {
        engine->Frame(kDt);
        ASSERT_EQ(rig->collisionVector, Vec3::Zero()) << "frame " << i;
    }
    EXPECT_GT(tractor->transform().position().z, 25);
}

}  // namespace

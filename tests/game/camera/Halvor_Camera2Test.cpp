// What is Halvor_Camera2's own: a lens that eases toward the views' requests, the pixel divisor 250
// and a chase distance the scene may set.

#include "RigFixture.h"
#include "engine/ui/PointerEventData.h"

using namespace th;
using namespace th::test;

namespace {

using Halvor_Camera2Test = RigFixture<Halvor_Camera2>;

TEST_F(Halvor_Camera2Test, LensSettlesAt50AtStandstillAnd70From150) {
    struct Case {
        float vz;
        float fov;
    };
    for (Case c : {Case{0, 50}, Case{-75, 60}, Case{150, 70}, Case{400, 70}}) {
        body->SetVelocity({0, 0, c.vz});
        Settle(6);
        EXPECT_NEAR(lens->fieldOfView, c.fov, 1e-2f) << c.vz;
    }
}

TEST_F(Halvor_Camera2Test, LensEasesAtFiveTimesTheFrameTime) {
    lens->fieldOfView = 60;
    Frames(1);  // takes the target; the lens is not touched yet
    EXPECT_FLOAT_EQ(lens->fieldOfView, 60);
    Frames(1);  // eases toward the first chase update's request of 50
    EXPECT_NEAR(lens->fieldOfView, 60 + (50 - 60) * 5 * kDt, 1e-4f);
}

TEST_F(Halvor_Camera2Test, TopViewNarrowsAPerspectiveLensTowardTheOrthographicSize) {
    Frames(1);
    rig->ChangeCamera(5);
    Settle(4);
    EXPECT_FALSE(lens->orthographic);
    EXPECT_NEAR(lens->fieldOfView, 10, 1e-2f);
}

TEST_F(Halvor_Camera2Test, ImpactLowersTheRequestForAMoment) {
    Settle(3);
    const float before = lens->fieldOfView;
    rig->Collision(Impact({30, 0, 0}, {1, 0, 0}));
    EXPECT_NEAR(rig->targetFieldOfView, before - 15, 1e-4f);
    Frames(1);  // the frame's update eases toward the lowered request before the view asks again
    EXPECT_NEAR(lens->fieldOfView, before - 15 * 5 * kDt, 1e-3f);
    EXPECT_NEAR(rig->targetFieldOfView, 50, 1e-3f);
}

TEST_F(Halvor_Camera2Test, PointerDragsTurnTwoDegreesPerPixel) {
    Frames(1);
    PointerEventData drag;
    drag.delta = {10, 0};
    rig->OnDrag(drag);
    EXPECT_FLOAT_EQ(rig->orbitX, 20);
    drag.delta = {0, 3};
    rig->OnDrag(drag);
    EXPECT_FLOAT_EQ(rig->orbitY, -6);
    rig->OnDrag(1, 0);  // the axis form keeps the divisor 10
    EXPECT_FLOAT_EQ(rig->orbitX, 70);
}

TEST_F(Halvor_Camera2Test, ScenesMaySetTheChaseDistanceAndHeight) {
    auto fresh = MakeCameraEngine();
    fresh->LoadSceneFileNow(CameraDataDir() + "/scenes/halvor_distance.json", 1);
    auto* r = fresh->scene()->Find("Rig")->GetComponent<Halvor_Camera2>();
    EXPECT_FLOAT_EQ(r->TPSDistance, 9);
    EXPECT_FLOAT_EQ(r->TPSHeight, 3);
    fresh->Frame(kDt);
    ExpectNear(r->targetPosition, {0, 3, -9});
}

}  // namespace

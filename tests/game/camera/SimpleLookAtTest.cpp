/*
 * Checks that a camera entity turns toward its target within the same engine frame, and that its
 * rotation holds when there is no target or when the target is destroyed. Each test builds a fresh
 * engine, loads the same scene, finds its entities by name and then advances whole frames.
 */
#include "game/camera/SimpleLookAt.h"

#include "RigFixture.h"

using namespace th;
using namespace th::test;

namespace {

TEST(SimpleLookAtTest, FollowsAMovingTargetInTheSameFramesLateUpdate) {
    auto engine = MakeCameraEngine();
    engine->LoadSceneFileNow(CameraDataDir() + "/scenes/lookat.json", 1);
    Scene& s = *engine->scene();
    Entity* eye = s.Find("Eye");
    Entity* target = s.Find("Target");
    auto* look = eye->GetComponent<SimpleLookAt>();
    EXPECT_EQ(look->_transf.Get(), eye);

    struct Step {
        Vec3 target;
    };
    for (Step st : {Step{{0, 0, 10}}, Step{{10, 2, 0}}, Step{{-3, 7, -4}}}) {
        target->transform().SetPosition(st.target);
        engine->Frame(kDt);
        // Computed from the position set just before the frame, so a rotation that lagged one
        // frame behind would miss each new target.
        Vec3 want = (st.target - eye->transform().position()).Normalized();
        ExpectNear(eye->transform().forward(), want, 1e-5f);
        // World up is the up hint: the eye never rolls.
        EXPECT_NEAR(eye->transform().right().y, 0, 1e-5f);
    }
}

TEST(SimpleLookAtTest, WithoutTargetTheEntityStaysAsItIs) {
    auto engine = MakeCameraEngine();
    engine->LoadSceneFileNow(CameraDataDir() + "/scenes/lookat.json", 1);
    Entity* still = engine->scene()->Find("Still");
    for (int i = 0; i < 3; ++i) engine->Frame(kDt);
    EXPECT_EQ(still->transform().rotation(), Quat::Euler(0, 30, 0));
    // A target that goes away leaves the last pose.
    Entity* eye = engine->scene()->Find("Eye");
    // Taken after three frames of tracking, so it is a pose the target produced.
    const Quat facing = eye->transform().rotation();
    engine->scene()->Destroy(*engine->scene()->Find("Target"));
    for (int i = 0; i < 3; ++i) engine->Frame(kDt);
    EXPECT_EQ(eye->transform().rotation(), facing);
}

}  // namespace

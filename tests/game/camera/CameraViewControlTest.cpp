/*
 * Presses HUD buttons and the C key in small test scenes and checks which view the rig takes. A
 * button press sets cameraMode at once, and the next frame brings lastCameraMode in line, while
 * the key needs a frame to be noticed. The last test uses a scene whose rig is a Halvor_Camera2
 * and then switches that rig off.
 */
#include "game/camera/CameraViewControl.h"

#include "RigFixture.h"
#include "engine/ui/UiScript.h"

using namespace th;
using namespace th::test;

namespace {

TEST(CameraViewControlTest, HudButtonsSwitchTheViewOfTheScenesRig) {
    auto engine = MakeCameraEngine();
    engine->LoadSceneFileNow(CameraDataDir() + "/scenes/views.json", 1);
    Scene& s = *engine->scene();
    auto* rig = s.Find("Rig")->GetComponent<TruckCam>();
    engine->Frame(kDt);
    struct Case {
        const char* button;
        TruckCam::CameraMode mode;
    };
    // Chase comes last so that its press has to leave the hood view.
    for (Case c : {Case{"Canvas/Views/Top", TruckCam::CameraMode::TOP},
                   Case{"Canvas/Views/Hood", TruckCam::CameraMode::FPS},
                   Case{"Canvas/Views/Chase", TruckCam::CameraMode::TPS}}) {
        ASSERT_TRUE(PressButton(*s.Find(c.button))) << c.button;
        EXPECT_EQ(rig->cameraMode, c.mode) << c.button;
        engine->Frame(kDt);
        EXPECT_EQ(rig->lastCameraMode, c.mode) << c.button;
    }
}

TEST(CameraViewControlTest, TheViewKeyStepsThroughChaseHoodAndTop) {
    auto engine = MakeCameraEngine();
    engine->LoadSceneFileNow(CameraDataDir() + "/scenes/views.json", 1);
    Scene& s = *engine->scene();
    auto* rig = s.Find("Rig")->GetComponent<TruckCam>();
    engine->Frame(kDt);
    for (auto expected : {TruckCam::CameraMode::FPS, TruckCam::CameraMode::TOP, TruckCam::CameraMode::TPS}) {
        engine->input().SetKey("C", true);
        engine->Frame(kDt);
        EXPECT_EQ(rig->cameraMode, expected);
        // Holding the key does not step again; only a new press does.
        engine->Frame(kDt);
        EXPECT_EQ(rig->cameraMode, expected);
        // The release gets a frame of its own; without it the next pass would look like the same
        // press still held and the view would not step.
        engine->input().SetKey("C", false);
        engine->Frame(kDt);
    }
}

TEST(CameraViewControlTest, FallsBackToTheSecondRigAndWarnsWithoutAny) {
    auto engine = MakeCameraEngine();
    engine->LoadSceneFileNow(CameraDataDir() + "/scenes/views_second_rig.json", 1);
    Scene& s = *engine->scene();
    auto* rig = s.Find("Rig")->GetComponent<Halvor_Camera2>();
    ASSERT_TRUE(PressButton(*s.Find("Canvas/Views/Top")));
    EXPECT_EQ(rig->cameraMode, Halvor_Camera2::CameraMode::TOP);

    s.Find("Rig")->SetActive(false);
    ASSERT_TRUE(PressButton(*s.Find("Canvas/Views/Hood")));
    // The press is still accepted, but the inactive rig keeps TOP from the earlier press. Asking
    // for the hood view, not the top view again, makes an unwanted switch visible.
    EXPECT_EQ(rig->cameraMode, Halvor_Camera2::CameraMode::TOP);
    bool warned = false;
    for (const auto& line : engine->log().PeekCaptured())
        if (line.text.find("no active camera rig") != std::string::npos) warned = true;
    EXPECT_TRUE(warned);
}

}  // namespace

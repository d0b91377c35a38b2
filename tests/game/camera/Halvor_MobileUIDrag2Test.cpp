// The drag pad: before its lookup 2 s into the scene it drives only a wired rig; afterwards the first
// active TruckCam, never a Halvor_Camera2.

#include "RigFixture.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiEventSystem.h"
#include "game/camera/Halvor_MobileUIDrag2.h"

using namespace th;
using namespace th::test;

namespace {

// Each test gets a fresh engine, so the clock that decides when the lookup happens starts anew.
// Load must come first: it sets pad, which the drag helpers use without a check.
class Halvor_MobileUIDrag2Test : public testing::Test {
protected:
    Halvor_MobileUIDrag2Test() : engine(MakeCameraEngine()) {}
    // A failed ASSERT_NE returns from Load only, not from the calling test, and leaves pad null.
    void Load(const char* file, const char* padPath = "Pad") {
        engine->LoadSceneFileNow(CameraDataDir() + "/scenes/" + file, 1);
        Entity* e = engine->scene()->Find(padPath);
        ASSERT_NE(e, nullptr) << padPath;
        pad = e->GetComponent<Halvor_MobileUIDrag2>();
    }
    // Runs to a point on the engine's clock, not for a duration: RunTo(3) after RunTo(1) adds
    // about two seconds. The small tolerance keeps rounding in the summed frame times from costing
    // an extra frame.
    void RunTo(float seconds) {
        while (engine->time().time < seconds - 1e-6) engine->Frame(kDt);
    }
    // A 35-pixel drag to the right, delivered as the UI dispatcher does.
    void Drag() {
        PointerEventData d;
        d.delta = {35, 0};
        pad->OnPointerDrag(d);
    }
    void EndDrag() { pad->OnPointerEndDrag(PointerEventData{}); }
    TruckCam* Cam(const char* name) { return engine->scene()->Find(name)->GetComponent<TruckCam>(); }

    std::unique_ptr<Engine> engine;
    Halvor_MobileUIDrag2* pad = nullptr;
};

TEST_F(Halvor_MobileUIDrag2Test, TurnsNothingBeforeTheLookupAndTheTruckCamAfterIt) {
    Load("pad.json");
    RunTo(1);
    Drag();
    EXPECT_TRUE(pad->isPressing);
    EXPECT_FLOAT_EQ(Cam("Rig")->orbitX, 0);
    EndDrag();
    EXPECT_FALSE(pad->isPressing);

    RunTo(1.99f);
    EXPECT_FALSE(pad->halvorcamera);
    RunTo(3);
    EXPECT_EQ(pad->halvorcamera.Get(), Cam("Rig"));
    Drag();
    EXPECT_TRUE(pad->isPressing);
    // 35 pixels turn the orbit by 5, one unit for 7 pixels. The drag made before the lookup is not
    // made up for, or this would be 10.
    EXPECT_FLOAT_EQ(Cam("Rig")->orbitX, 5);
    engine->Frame(kDt);
    // The pad is still pressed, but a frame without a new drag event adds no turn.
    EXPECT_FLOAT_EQ(Cam("Rig")->orbitX, 5);
    EndDrag();
    EXPECT_FALSE(pad->isPressing);
}

TEST_F(Halvor_MobileUIDrag2Test, AWiredRigIsDrivenUntilTheLookupReplacesIt) {
    Load("pad_wired.json");
    RunTo(1);
    Drag();
    EXPECT_FLOAT_EQ(Cam("Rig2")->orbitX, 5);
    EXPECT_FLOAT_EQ(Cam("Rig")->orbitX, 0);
    RunTo(3);
    Drag();
    EXPECT_FLOAT_EQ(Cam("Rig")->orbitX, 5);  // the first TruckCam of the scene
    // Still 5 from the first drag; a pad driving both rigs would have brought it to 10.
    EXPECT_FLOAT_EQ(Cam("Rig2")->orbitX, 5);
}

TEST_F(Halvor_MobileUIDrag2Test, ASecondRigAloneGivesThePadNothingToDrive) {
    Load("pad_second_rig.json");
    auto* second = engine->scene()->Find("Rig")->GetComponent<Halvor_Camera2>();
    RunTo(3);
    EXPECT_FALSE(pad->halvorcamera);
    Drag();
    EXPECT_TRUE(pad->isPressing);
    EXPECT_FLOAT_EQ(second->orbitX, 0);
}

TEST_F(Halvor_MobileUIDrag2Test, LooksOnceSoALaterOrInactiveRigIsNotPickedUp) {
    Load("pad.json");
    Cam("Rig")->entity().SetActive(false);
    RunTo(3);
    EXPECT_FALSE(pad->halvorcamera);
    // Cam finds the entity even while it is inactive, unlike the pad's lookup. The rig is active
    // again well before the drag, so the 0 below shows that the pad did not look a second time.
    Cam("Rig")->entity().SetActive(true);
    RunTo(6);
    Drag();
    EXPECT_FLOAT_EQ(Cam("Rig")->orbitX, 0);
}

TEST_F(Halvor_MobileUIDrag2Test, DragsFromThePointerDispatcherOnAScreenWidePad) {
    Load("pad_ui.json", "Canvas/Pad");
    Entity& area = pad->entity();
    UiEventSystem& events = engine->scene()->Service<UiEventSystem>();
    RunTo(3);
    events.DragOn(area, {35, 0});
    engine->Frame(kDt);
    EXPECT_TRUE(pad->isPressing);
    EXPECT_FLOAT_EQ(Cam("Rig")->orbitX, 5);
    // Upward and sideways drags share the scale of 7 pixels per unit, but the vertical one counts
    // negative: 35 gives -5.
    events.DragOn(area, {0, 35});
    engine->Frame(kDt);
    EXPECT_FLOAT_EQ(Cam("Rig")->orbitY, -5);
    events.Release();
    engine->Frame(kDt);
    EXPECT_FALSE(pad->isPressing);
}

}  // namespace

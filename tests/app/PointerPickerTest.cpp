/*
 * Checks how a screen position becomes a ray and how pointer input reaches an entity in the scene.
 * The fixture loads a small scene into a real engine; the tests then call the picking functions
 * directly, or feed Input and run frames so that a drag reaches the DragRecorder on the crate.
 */
#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "app/PointerPicker.h"
#include "engine/render/Lens.h"
#include "engine/ui/PointerEventData.h"

using namespace th;

namespace {

class DragRecorder : public Component {
public:
    float dragX = 0;
    int ends = 0;
    void OnPointerDrag(const PointerEventData& d) override { dragX += d.delta.x; }
    void OnPointerEndDrag(const PointerEventData&) override { ++ends; }
    static void Register(TypeRegistry& t) { t.Register<DragRecorder>("DragRecorder"); }
};

class PointerPickerTest : public testing::Test {
protected:
    PointerPickerTest() {
        EngineConfig c;
        c.assetDir = std::string(TIMBERHAUL_TEST_ROOT) + "/app/data";
        c.echoLog = false;
        engine = CreateGameEngine(c);
        DragRecorder::Register(engine->types());
        engine->LoadSceneFileNow(engine->config().assetDir / "scenes/picker.json", 1);
        engine->Frame(1.0f / 60);
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(PointerPickerTest, ScreenCentreRayLooksDownTheLens) {
    Lens* lens = Lens::Main(*engine->scene());
    ASSERT_NE(lens, nullptr);
    Vec3 o, d;
    ScreenPointRay(*lens, {640, 360}, {1280, 720}, o, d);
    EXPECT_EQ(o, Vec3(0, 0, -10));
    EXPECT_EQ(d, Vec3(0, 0, 1));
    // The top edge of the screen is half the field of view above the axis.
    ScreenPointRay(*lens, {640, 720}, {1280, 720}, o, d);
    EXPECT_NEAR(Vec3::Angle(d, Vec3::Forward()), 30.0f, 1e-3f);
    // Screen y counts upward: 720 is the top edge, and its ray must have a positive y.
    EXPECT_GT(d.y, 0);
}

TEST_F(PointerPickerTest, DragsReachTheColliderUnderThePointerThroughTriggers) {
    EXPECT_EQ(PickEntityUnderPointer(*engine->scene(), {640, 360}), engine->scene()->Find("Crate"));
    EXPECT_EQ(PickEntityUnderPointer(*engine->scene(), {10, 10}), nullptr);
    Input& in = engine->input();
    in.PointerDown({640, 360});
    engine->Frame(1.0f / 60);
    in.PointerMove({700, 360});
    engine->Frame(1.0f / 60);
    in.PointerUp({1200, 100});  // released far away from the crate
    engine->Frame(1.0f / 60);
    auto* rec = engine->scene()->Find("Crate")->GetComponent<DragRecorder>();
    // Only the move from x 640 to 700 counts, 60 pixels; the jump to 1200 comes with the release
    // and adds no drag, yet the crate still gets its end call.
    EXPECT_NEAR(rec->dragX, 60.0f, 1e-3f);
    EXPECT_EQ(rec->ends, 1);
}

}  // namespace

/*
 * Drives the touch controls of the touch.json scene from the saved steering mode through to the
 * truck's motion. The mode table and the saved preference go in through the callback handed to
 * Rig, because the mode is read once as the mission starts and a later write has no effect. After
 * a first frame the tests call the pointer handlers of the pedal and wheel widgets directly, then
 * read the combined result from VehicleTouchInput and its effect from the controller's speed and
 * handbrake and the truck's heading.
 */
#include <gtest/gtest.h>

#include "VehicleTestSupport.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/PointerEventData.h"
#include "engine/vehicle/PedalButton.h"
#include "engine/vehicle/SteeringWheelControl.h"
#include "engine/vehicle/VehicleTouchInput.h"

using namespace th;
using namespace th::test;

namespace {

// The steering input a case gives once the truck is rolling; the switch in the test turns it into
// a button press, an axis value or a drag on the wheel.
enum class Steer { RightButton, LeftButton, TiltRight, WheelRight };

// The engine knows no store key of its own: these tests install a table of their own names.
constexpr const char* kKey = "TouchSteering";

// Call it before the mission starts. Install takes ownership of the table, so a test that wants
// another fallback has to change it through the engine's systems afterwards.
void UseTable(Engine& e) {
    auto t = std::make_unique<SteeringModeTable>();
    t->key = kKey;
    t->values = {{"pads", VehicleTouchInput::Mode::Buttons},
                 {"lean", VehicleTouchInput::Mode::Tilt},
                 {"round", VehicleTouchInput::Mode::Wheel}};
    t->fallback = VehicleTouchInput::Mode::Wheel;
    e.systems().Install(std::move(t));
}

struct ModeCase {
    const char* name;
    const char* saved;  // under kKey when the mission starts
    VehicleTouchInput::Mode mode;
    bool wheelShown;
    bool buttonsShown;
    Steer steer;
    // 1 for a right turn, -1 for a left one. Steer value and heading change are multiplied by it,
    // so one greater-than check serves both directions: a left turn of -20 degrees counts as 20.
    float turnSign;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeCase; failures then show the case name instead of raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class SteeringModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(SteeringModeTest, ReadsTheSavedModeOnceAndSteersWithIt) {
    const ModeCase& m = GetParam();
    Rig rig("touch.json", [&](Engine& e) {
        UseTable(e);
        PrefStore::Of(e).SetString(kKey, m.saved);
    });
    rig.Frames(1);
    Scene& s = rig.scene();
    auto* touch = s.Find("HUD")->GetComponent<VehicleTouchInput>();
    EXPECT_EQ(touch->mode(), m.mode);
    EXPECT_EQ(s.Find("HUD/WheelGroup")->activeSelf(), m.wheelShown);
    EXPECT_EQ(s.Find("HUD/ButtonGroup")->activeSelf(), m.buttonsShown);
    // Changing the saved mode during the run changes nothing: it was read when the mission started.
    PrefStore::Of(*rig.engine).SetString(kKey, "pads");
    // In the two "pads" cases the write above stores the value already there; the tilt, wheel and
    // fallback cases are the ones that would expose a second read.
    rig.Frames(1);
    EXPECT_EQ(touch->mode(), m.mode);

    PointerEventData press;
    // The gas is never released, so the truck keeps rolling through the steering part.
    s.Find("HUD/Gas")->GetComponent<PedalButton>()->OnPointerDown(press);
    rig.Seconds(3);
    // A truck that is not rolling would not change its heading, so the turn check below would say
    // nothing about steering.
    ASSERT_GT(rig.controller().speedKmh(), 10);
    float h0 = Rig::Heading(rig.truck());
    auto* wheel = s.Find("HUD/WheelGroup/Wheel")->GetComponent<SteeringWheelControl>();
    switch (m.steer) {
        case Steer::RightButton:
            s.Find("HUD/ButtonGroup/Right")->GetComponent<PedalButton>()->OnPointerDown(press);
            break;
        case Steer::LeftButton:
            s.Find("HUD/ButtonGroup/Left")->GetComponent<PedalButton>()->OnPointerDown(press);
            break;
        case Steer::TiltRight:
            rig.engine->input().SetAxis("AccelerationX", 0.3f);
            break;
        case Steer::WheelRight: {
            wheel->OnPointerDown(press);
            PointerEventData drag;
            // 150 units of drag give half the steering range, so about 300 reach full lock. The
            // wheel is not released afterwards, as it would turn back to the centre during the 3
            // seconds.
            drag.delta = {150, 0};
            wheel->OnPointerDrag(drag);
            EXPECT_NEAR(wheel->value(), 0.5f, 1e-4f);
            break;
        }
    }
    // Read before another frame runs, so steer() has to reflect the inputs as they are now. The
    // tilt axis of 0.3 must come out above 0.4, which means it is amplified and not passed
    // straight through.
    EXPECT_GT(touch->steer() * m.turnSign, 0.4f);
    rig.Seconds(3);
    float turned = Rig::Heading(rig.truck()) - h0;
    EXPECT_GT(turned * m.turnSign, 15) << turned;
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation. "Pads" differs from the listed "pads" in one capital, which is enough to make it
// unknown.
INSTANTIATE_TEST_SUITE_P(
    Modes, SteeringModeTest,
    testing::Values(
        ModeCase{"ButtonsRight", "pads", VehicleTouchInput::Mode::Buttons, false, true, Steer::RightButton,
                 1},
        ModeCase{"ButtonsLeft", "pads", VehicleTouchInput::Mode::Buttons, false, true, Steer::LeftButton, -1},
        ModeCase{"Tilt", "lean", VehicleTouchInput::Mode::Tilt, false, false, Steer::TiltRight, 1},
        ModeCase{"Wheel", "round", VehicleTouchInput::Mode::Wheel, true, false, Steer::WheelRight, 1},
        ModeCase{"NothingSavedIsTheFallback", "", VehicleTouchInput::Mode::Wheel, true, false,
                 Steer::WheelRight, 1},
        ModeCase{"UnknownIsTheFallback", "Pads", VehicleTouchInput::Mode::Wheel, true, false,
                 Steer::WheelRight, 1}),
    [](const testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

// The table also decides the mode for values it does not list; without a table the controls read no key
// and steer with the wheel.
TEST(SteeringModeTable, ChoosesTheFallbackAndWithoutOneTheWheelSteers) {
    struct Case {
        bool table;
        const char* saved;
        VehicleTouchInput::Mode want;
    };
    // The fallback here is Buttons because the wheel is both UseTable's fallback and the mode
    // without a table, so it could not tell the two apart. "ROUND" would give the wheel if case
    // were ignored, and "pads" without a table would give the buttons if the key were still read.
    for (const Case& c : {Case{true, "", VehicleTouchInput::Mode::Buttons},
                          Case{true, "ROUND", VehicleTouchInput::Mode::Buttons},
                          Case{false, "pads", VehicleTouchInput::Mode::Wheel}}) {
        Rig rig("touch.json", [&](Engine& e) {
            if (c.table) {
                UseTable(e);
                e.systems().Get<SteeringModeTable>().fallback = VehicleTouchInput::Mode::Buttons;
            }
            PrefStore::Of(e).SetString(kKey, c.saved);
        });
        rig.Frames(1);
        auto* touch = rig.scene().Find("HUD")->GetComponent<VehicleTouchInput>();
        EXPECT_EQ(touch->mode(), c.want) << c.saved;
        bool buttons = c.want == VehicleTouchInput::Mode::Buttons;
        EXPECT_EQ(rig.scene().Find("HUD/ButtonGroup")->activeSelf(), buttons) << c.saved;
        // Holds because no case here wants Tilt, where both groups are hidden.
        EXPECT_EQ(rig.scene().Find("HUD/WheelGroup")->activeSelf(), !buttons) << c.saved;
    }
}

TEST(SteeringWheelControl, TurnsWithTheDragAndReturnsWhenReleased) {
    Rig rig("touch.json", [](Engine& e) {
        UseTable(e);
        PrefStore::Of(e).SetString(kKey, "round");
    });
    rig.Frames(1);
    auto* wheel = rig.scene().Find("HUD/WheelGroup/Wheel")->GetComponent<SteeringWheelControl>();
    PointerEventData d;
    wheel->OnPointerDown(d);
    // At 150 units for half the range this would be more than three times full lock, so the value
    // has to be clamped.
    d.delta = {-1000, 0};
    wheel->OnPointerDrag(d);
    EXPECT_FLOAT_EQ(wheel->value(), -1);  // full lock, no further
    rig.Seconds(1);
    EXPECT_FLOAT_EQ(wheel->value(), -1);  // held
    // The widget turns with it: counter-clockwise on screen for a left turn.
    EXPECT_NEAR(wheel->transform().localEulerAngles().z, 180, 1e-3f);
    wheel->OnPointerUp(d);
    rig.Seconds(0.25f);
    // Full lock is 180 degrees, so a quarter of a second at 360 per second takes the wheel from
    // -180 to -90.
    EXPECT_NEAR(wheel->angle(), -90, 1.0f);  // 360 degrees per second back
    // The remaining 90 degrees need another quarter second; the rest of the time shows that the
    // wheel stops at the centre and does not swing past it.
    rig.Seconds(1);
    EXPECT_FLOAT_EQ(wheel->value(), 0);
}

TEST(PedalButton, HandbrakeAndPedalsCombineWithTheAxes) {
    Rig rig("touch.json", [](Engine& e) {
        UseTable(e);
        PrefStore::Of(e).SetString(kKey, "pads");
    });
    rig.Frames(1);
    Scene& s = rig.scene();
    PointerEventData press;
    auto* gas = s.Find("HUD/Gas")->GetComponent<PedalButton>();
    auto* brake = s.Find("HUD/Brake")->GetComponent<PedalButton>();
    auto* hb = s.Find("HUD/Handbrake")->GetComponent<PedalButton>();
    auto* touch = s.Find("HUD")->GetComponent<VehicleTouchInput>();
    gas->OnPointerDown(press);
    EXPECT_FLOAT_EQ(touch->vertical(), 1);
    brake->OnPointerDown(press);
    // Gas adds 1 and brake takes 1 away, so holding both cancels out; neither press replaces the
    // other.
    EXPECT_FLOAT_EQ(touch->vertical(), 0);
    gas->OnPointerUp(press);
    EXPECT_FLOAT_EQ(touch->vertical(), -1);
    brake->OnPointerUp(press);
    hb->OnPointerDown(press);
    // vertical() answers at once, but the handbrake reaches the controller through the frame
    // updates.
    rig.Frames(2);
    EXPECT_TRUE(rig.controller().handbrake());
    // Hiding a control lets go of it.
    s.Find("HUD/Handbrake")->SetActive(false);
    // No OnPointerUp was sent: deactivating the entity has to clear the press by itself, or the
    // handbrake would stay on with no widget left to release it.
    EXPECT_FALSE(hb->pressed());
    rig.Frames(2);
    EXPECT_FALSE(rig.controller().handbrake());
    // The keyboard's axes still drive alongside the touch controls.
    rig.Drive(1);
    rig.Seconds(2);
    // Both pedals were let go above, so this speed comes from the axis alone.
    EXPECT_GT(rig.controller().speedKmh(), 5);
}

}  // namespace

// The on-screen button that holds a named input button, and the start events.

#include "UiTestSupport.h"
#include "engine/ui/InputButton.h"
#include "engine/ui/UiScript.h"

namespace th::test {
namespace {

// What game code sees of "Fire1" in its Update.
struct Seen {
    bool held = false, down = false;
    bool operator==(const Seen&) const = default;
};

// Samples the button during Update, because the "down" state lasts a single frame and has to be
// read within it.
class Fire1Probe : public Component {
public:
    Seen seen;
    void Update() override {
        seen = {engine().input().GetButton("Fire1"), engine().input().GetButtonDown("Fire1")};
    }
    static void Register(TypeRegistry& t) { t.Register<Fire1Probe>("Fire1Probe"); }
};

class InputButtonTest : public UiTest {
protected:
    void SetUp() override {
        Fire1Probe::Register(engine.types());
        Load("inputs.json");
        probe_ = &E("AtStart").AddComponent<Fire1Probe>();
    }
    Seen RunFrame() {
        Frame();
        return probe_->seen;
    }
    Fire1Probe* probe_ = nullptr;
};

TEST_F(InputButtonTest, AFingerOnTheButtonHoldsTheInputButtonUntilItLifts) {
    engine.input().PointerDown({200, 150});
    // The press is new in the first frame, so both flags are set; in the next one the finger still
    // holds but "down" is over.
    EXPECT_EQ(RunFrame(), (Seen{true, true}));
    EXPECT_EQ(RunFrame(), (Seen{true, false}));
    engine.input().PointerUp({600, 600});  // lifted anywhere
    EXPECT_EQ(RunFrame(), (Seen{false, false}));
    engine.input().PointerDown({600, 600});  // beside the button
    EXPECT_EQ(RunFrame(), (Seen{false, false}));
}

TEST_F(InputButtonTest, ATapFromAScriptHoldsItForOneFrameAndAHiddenButtonLetsGo) {
    ASSERT_TRUE(PressButton(E("Canvas/Blast")));
    EXPECT_EQ(RunFrame(), (Seen{true, true}));
    // No lift was sent: a scripted press ends by itself after one frame.
    EXPECT_EQ(RunFrame(), (Seen{false, false}));

    engine.input().PointerDown({200, 150});
    EXPECT_EQ(RunFrame(), (Seen{true, true}));
    // The finger is still down here, so hiding the button is what must end the hold.
    E("Canvas/Blast").SetActive(false);
    EXPECT_EQ(RunFrame(), (Seen{false, false}));
    EXPECT_FALSE(PressButton(E("Canvas/Blast")));
}

TEST_F(InputButtonTest, StartEventsCallTheirBindingsOnceWhenTheSceneStarts) {
    // Loading alone must not fire the start events. Two frames follow, so an event that fired per
    // frame would show up twice.
    EXPECT_TRUE(rec().notes.empty());
    Frame();
    Frame();
    EXPECT_EQ(rec().notes, (std::vector<std::string>{"started", "ping"}));
}

}  // namespace
}  // namespace th::test

#include "UiTestSupport.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiEventSystem.h"

namespace th::test {
namespace {

using Notes = std::vector<std::string>;
using Kinds = std::vector<std::string>;

class PointerTest : public UiTest {
protected:
    void SetUp() override { Load("widgets.json"); }
    UiEventSystem& events() { return *engine.scene()->FindService<UiEventSystem>(); }
    DragProbe& pad() { return *E("Canvas/DragPad").GetComponent<DragProbe>(); }
    DragProbe& crate() { return *E("Crate").GetComponent<DragProbe>(); }
    Notes TakeNotes() {
        Notes n = rec().notes;
        rec().notes.clear();
        return n;
    }
};

TEST_F(PointerTest, ClickGoesToTheTopmostWidget) {
    struct Case {
        Vec2 at;
        Notes notes;
    };
    for (const Case& c : {Case{{250, 150}, {"front"}},  // overlap: the later sibling is on top
                          Case{{150, 150}, {"back"}}, Case{{350, 150}, {"front"}},
                          Case{{200, 550}, {"cover"}},  // a higher sort order beats file order
                          Case{{550, 150}, {}},         // a locked button blocks what lies below
                          Case{{750, 150}, {"icon"}},   // the icon hands the click to its button
                          Case{{50, 650}, {}}}) {       // the inactive full-screen button takes nothing
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        Click(c.at);
        EXPECT_EQ(TakeNotes(), c.notes);
    }
}

TEST_F(PointerTest, InactiveEntitiesAndDisabledComponentsNeverTakeThePointer) {
    E("Canvas/Front").GetComponent<Button>()->SetEnabled(false);
    Click({250, 150});
    EXPECT_EQ(TakeNotes(), (Notes{"back"}));
    E("Canvas/Back").SetActive(false);
    Click({250, 150});
    EXPECT_EQ(TakeNotes(), Notes{});
    // Once its parent is shown, the full-screen button is on top of everything in its canvas.
    E("Canvas/HiddenPanel").SetActive(true);
    EXPECT_EQ(events().Raycast({150, 150}), &E("Canvas/HiddenPanel/HiddenButton"));
    Click({150, 150});
    EXPECT_EQ(TakeNotes(), (Notes{"hidden"}));
}

TEST_F(PointerTest, AClickNeedsTheReleaseOnTheSameWidget) {
    engine.input().PointerDown({150, 150});
    Frame();
    engine.input().PointerUp({50, 50});
    Frame();
    engine.input().PointerDown({150, 150});
    engine.input().PointerUp({350, 150});
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{});
    // Press and release in different frames still click.
    engine.input().PointerDown({150, 150});
    Frame();
    engine.input().PointerUp({160, 150});
    Frame();
    EXPECT_EQ(TakeNotes(), (Notes{"back"}));
    // Only the primary button clicks buttons.
    engine.input().PointerDown({150, 150}, 1);
    engine.input().PointerUp({150, 150}, 1);
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{});
}

TEST_F(PointerTest, DragDeltasAreMovementsSinceThePreviousEventWithYUp) {
    Vec2 centre{1050, 600};
    events().DragOn(E("Canvas/DragPad"), {35, 0});
    Frame();
    events().DragOn(E("Canvas/DragPad"), {0, 10});  // the same press goes on
    Frame();
    engine.input().PointerMove({1050 + 35, 660});  // 50 pixels up
    Frame();
    auto drags = pad().Drags();
    ASSERT_EQ(drags.size(), 3u);
    EXPECT_EQ(drags[0].delta, Vec2(35, 0));
    EXPECT_EQ(drags[0].position, centre + Vec2(35, 0));
    EXPECT_EQ(drags[1].delta, Vec2(0, 10));
    EXPECT_EQ(drags[2].delta, Vec2(0, 50));
    EXPECT_TRUE(events().isDragging());
    EXPECT_EQ(events().pressedEntity(), &E("Canvas/DragPad"));
}

TEST_F(PointerTest, EndOfDragComesOnReleaseAnywhere) {
    events().DragOn(E("Canvas/DragPad"), {20, 0});
    Frame();
    engine.input().PointerMove({100, 100});  // off the pad, over another widget
    Frame();
    events().Release();
    Frame();
    EXPECT_EQ(pad().Kinds(), (Kinds{"down", "drag", "drag", "up", "enddrag"}));
    EXPECT_EQ(pad().Drags()[1].delta, Vec2(100 - 1070, 100 - 600));
    EXPECT_EQ(TakeNotes(), Notes{});  // the widget under the release is not clicked
    EXPECT_FALSE(events().isPressed());
    // Released off every widget too.
    pad().events.clear();
    events().DragOn(E("Canvas/DragPad"), {0, -30});
    Frame();
    engine.input().PointerUp({1270, 5});
    Frame();
    EXPECT_EQ(pad().Kinds(), (Kinds{"down", "drag", "up", "enddrag"}));
    // After a release from elsewhere, the next scripted drag presses again at the centre.
    pad().events.clear();
    events().DragOn(E("Canvas/DragPad"), {10, 0});
    Frame();
    EXPECT_EQ(pad().Kinds(), (Kinds{"down", "drag"}));
    EXPECT_EQ(pad().Drags()[0].position, Vec2(1060, 600));
}

TEST_F(PointerTest, ASmallMoveIsStillAClickButADragNeverIs) {
    engine.input().PointerDown({1000, 550});
    engine.input().PointerMove({1002, 551});
    engine.input().PointerUp({1002, 551});
    Frame();
    EXPECT_EQ(pad().Kinds(), (Kinds{"down", "up", "click"}));
    pad().events.clear();
    engine.input().PointerDown({1000, 550});
    engine.input().PointerMove({1010, 550});
    engine.input().PointerUp({1010, 550});
    Frame();
    EXPECT_EQ(pad().Kinds(), (Kinds{"down", "drag", "up", "enddrag"}));
}

TEST_F(PointerTest, TheWorldPickerGetsPressesNoWidgetTakes) {
    Entity& c = E("Crate");
    int asked = 0;
    events().SetWorldPicker([&](Vec2 p) -> Entity* {
        ++asked;
        return p.x < 50 ? &c : nullptr;
    });
    Click({150, 150});  // a widget: the world is not asked
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(TakeNotes(), (Notes{"back"}));

    engine.input().PointerDown({20, 300});
    engine.input().PointerMove({60, 300});
    engine.input().PointerMove({70, 310});
    Frame();
    engine.input().PointerUp({640, 700});
    Frame();
    EXPECT_EQ(crate().Kinds(), (Kinds{"down", "drag", "drag", "up", "enddrag"}));
    auto drags = crate().Drags();
    EXPECT_EQ(drags[0].delta, Vec2(40, 0));
    EXPECT_EQ(drags[1].delta, Vec2(10, 10));

    // Without a picker the world gets nothing.
    crate().events.clear();
    events().SetWorldPicker(nullptr);
    engine.input().PointerDown({20, 300});
    engine.input().PointerMove({60, 300});
    engine.input().PointerUp({60, 300});
    Frame();
    EXPECT_TRUE(crate().events.empty());
}

TEST_F(PointerTest, AnOpenDropdownListLiesAboveEverything) {
    Dropdown& d = *E("Canvas/Dropdown").GetComponent<Dropdown>();
    Click({600, 420});
    EXPECT_TRUE(d.isExpanded());
    // Option rows of 30 pixels below the dropdown: option 2 spans y 310..340.
    EXPECT_EQ(d.OptionAt({600, 325}), 2);
    Click({600, 325});
    EXPECT_FALSE(d.isExpanded());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(TakeNotes(), (Notes{"count 2"}));  // the button under the list is not clicked

    Click({600, 420});
    Click({150, 150});  // outside the list: it closes and nothing else happens
    EXPECT_FALSE(d.isExpanded());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(TakeNotes(), Notes{});

    Click({600, 325});  // closed: the button below is reachable again
    EXPECT_EQ(TakeNotes(), (Notes{"under-list"}));
}

TEST_F(PointerTest, APressElsewhereEndsTheEditOfTheFocusedInput) {
    InputField& input = *E("Canvas/Input").GetComponent<InputField>();
    Click({900, 320});
    EXPECT_TRUE(input.isFocused());
    input.InsertText("Ece");
    Click({900, 320});  // on the field itself: the edit goes on
    EXPECT_TRUE(input.isFocused());
    Click({150, 150});
    EXPECT_FALSE(input.isFocused());
    EXPECT_EQ(TakeNotes(), (Notes{"name Ece", "end Ece", "back"}));
}

TEST_F(PointerTest, EventsNobodyTakesAreDroppedAtTheEndOfTheFrame) {
    Load("empty.json");
    engine.input().PointerDown({10, 10});
    Frame();
    EXPECT_TRUE(engine.input().TakePointerEvents().empty());
}

}  // namespace
}  // namespace th::test

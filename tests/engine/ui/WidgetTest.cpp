/*
 * Checks widgets from the outside: a test loads a scene file, acts on a widget through its methods
 * or the PressButton and TypeInto helpers, then compares the widget's state with the notes its
 * bindings left on the scene's Recorder. Notes pile up within a test, so later expectations
 * include earlier entries or compare sizes. The parameterised part writes small broken scenes to
 * temporary files and expects the load to reject them. The last tests look at the type registry,
 * which supplies field dumps and pointer handler flags.
 */
#include <cmath>
#include <fstream>

#include "UiTestSupport.h"
#include "engine/core/SceneLibrary.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiScript.h"

namespace th::test {
namespace {

using Notes = std::vector<std::string>;

// Setting a field through the registry needs a resolver. The test sets a plain number, so a
// request for an entity would be an error and throws.
struct NoRefs : RefResolver {
    Entity& ResolveEntity(const std::string& p) override { throw DataError("no references here: " + p); }
    void CheckTemplate(const std::string&) override {}
};

// Six bindings run but only three notes appear, because Add, SetRatio and SetActive write none;
// their effects are checked on the values instead.
TEST_F(UiTest, ButtonBindingsCallOperationsInOrderWithTheirArguments) {
    Load("widgets.json");
    EXPECT_TRUE(PressButton(E("Canvas/Calls")));
    Recorder& r = rec();
    EXPECT_EQ(r.count, 3);
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(r.pings, 1);
    EXPECT_FLOAT_EQ(r.ratio, 2.0f);  // an integer argument feeds a float operation
    EXPECT_FALSE(E("Target").activeSelf());
    EXPECT_EQ(r.notes, (Notes{"flag on", "ping", "calls-done"}));

    // Dumps show the bindings as written.
    const FieldInfo* f = engine.types().Get<Button>().FindField("onClick");
    // The getter rebuilds JSON from the live component. A binding that has no argument, such as
    // entry 2, dumps without an "arg" key rather than with a null.
    Json dumped = f->get(*E("Canvas/Calls").GetComponent<Button>());
    ASSERT_EQ(dumped.size(), 6u);
    EXPECT_EQ(dumped[0], (Json{{"target", "Canvas/GameManager"}, {"call", "Recorder.Add"}, {"arg", 3}}));
    EXPECT_EQ(dumped[2], (Json{{"target", "Canvas/GameManager"}, {"call", "Recorder.Ping"}}));
    EXPECT_EQ(dumped[4], (Json{{"target", "Target"}, {"call", "SetActive"}, {"arg", false}}));
}

// A widget that exists but cannot be pressed gives false and runs no binding. An entity that
// cannot be pressed at all, like Target, throws instead, so a test script with a wrong path does
// not pass for a blocked button.
TEST_F(UiTest, PressButtonActsOnlyAsAPlayerCould) {
    Load("widgets.json");
    EXPECT_FALSE(PressButton(E("Canvas/Locked")));                    // not interactable
    EXPECT_FALSE(PressButton(E("Canvas/HiddenPanel/HiddenButton")));  // inactive parent
    E("Canvas/Back").GetComponent<Button>()->SetEnabled(false);
    EXPECT_FALSE(PressButton(E("Canvas/Back")));  // component disabled
    EXPECT_TRUE(rec().notes.empty());
    E("Canvas/HiddenPanel").SetActive(true);
    EXPECT_TRUE(PressButton(E("Canvas/HiddenPanel/HiddenButton")));
    EXPECT_EQ(rec().notes, (Notes{"hidden"}));
    EXPECT_THROW(PressButton(E("Target")), DataError);
}

TEST_F(UiTest, ABindingWhoseTargetIsGoneIsSkippedWithAWarning) {
    Scene& s = Load("widgets.json");
    // Target is the object of the fifth binding. The press comes a frame after the destroy, and
    // the last note proves that a skipped binding does not stop those behind it.
    s.Destroy(E("Target"));
    Frame();
    EXPECT_TRUE(PressButton(E("Canvas/Calls")));
    EXPECT_TRUE(engine.log().Contains("target is gone"));
    EXPECT_EQ(rec().notes.back(), "calls-done");
}

// One broken binding list, the widget field it is put in, and a piece of text the resulting error
// must contain. PrintTo makes the test framework show the case name instead of the raw struct.
struct BadBinding {
    const char* name;
    const char* widget;
    const char* field;
    const char* bindings;
    const char* message;
    friend void PrintTo(const BadBinding& c, std::ostream* os) { *os << c.name; }
};

class BadBindingTest : public UiTest, public testing::WithParamInterface<BadBinding> {};

TEST_P(BadBindingTest, FailsTheLoadAndTheCheckNamingTheBinding) {
    const BadBinding& c = GetParam();
    Load("widgets.json");
    // The widget type, field name and binding list are spliced into the JSON unescaped, so
    // bindings must already be JSON text. M carries a Recorder and Canvas does not, which lets a
    // case aim at an existing entity that lacks the component.
    std::string text = R"({"entities": [
        {"name": "M", "components": [{"type": "Recorder"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "W", "components": [{"type": ")" +
                       std::string(c.widget) + R"(", ")" + c.field + R"(": )" + c.bindings + R"(}]}]}]})";
    // Named after the case, so cases run in parallel do not overwrite each other's file.
    std::filesystem::path file = std::filesystem::path(testing::TempDir()) / (std::string(c.name) + ".json");
    // The stream is a temporary: it closes at the end of this statement, so the text is on disk
    // before the load reads it.
    std::ofstream(file) << text;
    try {
        engine.LoadSceneFileNow(file, 1);
        FAIL() << "loaded a scene with a bad binding";
    } catch (const DataError& e) {
        // A substring match, so most cases can leave out the entity and field prefix.
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Canvas/Calls is in widgets.json but not in the broken scene, so finding it shows that the
    // failed load replaced nothing.
    EXPECT_NE(engine.scene()->Find("Canvas/Calls"), nullptr);  // the scene before stays
    // The check must reject the same file without loading it as the current scene.
    EXPECT_THROW(engine.library().CheckSceneFile(file), DataError);
    std::filesystem::remove(file);
}

// UnknownTarget spells out the whole path from entity to binding; the others match only the
// telling part. WrongArgumentKind puts a valid binding first, so the message has to count to index
// 1. The toggle case names two possibilities because a binding without "arg" may take the event's
// value or nothing. The case name becomes part of the test name, so it must be unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBindingTest,
    testing::Values(
        BadBinding{
            "UnknownTarget", "Button", "onClick", R"([{"target": "Nowhere", "call": "Recorder.Ping"}])",
            "entity 'Canvas/W': component 'Button': field 'onClick': binding 0 (Recorder.Ping on 'Nowhere'): "
            "no entity at path 'Nowhere'"},
        BadBinding{"UnknownType", "Button", "onClick", R"([{"target": "M", "call": "Recordr.Ping"}])",
                   "unknown component type 'Recordr'"},
        BadBinding{"UnknownOperation", "Button", "onClick", R"([{"target": "M", "call": "Recorder.Pong"}])",
                   "Recorder has no operation 'Pong'"},
        BadBinding{"ComponentNotOnTarget", "Button", "onClick",
                   R"([{"target": "Canvas", "call": "Recorder.Ping"}])",
                   "entity 'Canvas' has no Recorder component"},
        BadBinding{
            "WrongArgumentKind", "Button", "onClick",
            R"([{"target": "M", "call": "Recorder.Ping"}, {"target": "M", "call": "Recorder.Note", "arg": 1}])",
            "binding 1 (Recorder.Note on 'M'): operation 'Recorder.Note' takes a string; this call passes "
            "an integer"},
        BadBinding{"MissingArgument", "Button", "onClick", R"([{"target": "M", "call": "Recorder.Add"}])",
                   "operation 'Recorder.Add' takes an integer; this call passes no argument"},
        BadBinding{"SetActiveWithoutArgument", "Button", "onClick",
                   R"([{"target": "M", "call": "SetActive"}])", "SetActive needs \"arg\": true or false"},
        BadBinding{"ToggleValueToIntOperation", "Toggle", "onValueChanged",
                   R"([{"target": "M", "call": "Recorder.Add"}])",
                   "takes an integer; this call passes true or false (the event's value) or no argument"},
        BadBinding{"DropdownValueToStringOperation", "Dropdown", "onValueChanged",
                   R"([{"target": "M", "call": "Recorder.Note"}])",
                   "takes a string; this call passes an integer"},
        BadBinding{"NotAList", "Button", "onClick", R"({"target": "M", "call": "Recorder.Ping"})",
                   "expected a list of bindings"},
        BadBinding{"MisspelledKey", "Button", "onClick",
                   R"([{"target": "M", "call": "Recorder.Ping", "args": 1}])", "unknown key \"args\""},
        BadBinding{"CallWithoutType", "Button", "onClick", R"([{"target": "M", "call": "Ping"}])",
                   "\"call\" must be \"Type.Operation\" or \"SetActive\""}),
    [](const testing::TestParamInfo<BadBinding>& i) { return std::string(i.param.name); });

// The range is 0 to 1, and it holds for the value read from the file, for the setter and for
// writes through the registry.
TEST_F(UiTest, FillAmountIsClampedOnEveryWrite) {
    Load("widgets.json");
    Image& bar = *E("Canvas/Bar").GetComponent<Image>();
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);  // the file says 1.5
    bar.SetFillAmount(0.25f);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.25f);
    bar.SetFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.0f);
    bar.SetFillAmount(120.0f / 100.0f);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
    // NaN compares false with both bounds, so an ordinary clamp would let it through; it has to
    // end up as 0.
    bar.SetFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.0f);
    // Scripts write fields through the registry: the same rule holds.
    NoRefs none;
    engine.types().Get<Image>().FindField("fillAmount")->set(bar, Json(3.0), none);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
}

// The toggle starts on, so setting it on again is no change and stays silent.
TEST_F(UiTest, ToggleRaisesItsEventOnlyOnChange) {
    Load("widgets.json");
    Toggle& t = *E("Canvas/Toggle").GetComponent<Toggle>();
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(E("Canvas/Toggle/Check").activeSelf());
    t.SetIsOn(true);
    EXPECT_TRUE(rec().notes.empty());
    t.SetIsOn(false);
    // One change runs both recorder bindings: SetFlag receives the new state, while Ping takes no
    // argument and ignores it.
    EXPECT_EQ(rec().notes, (Notes{"flag off", "ping"}));
    EXPECT_FALSE(E("Marker").activeSelf());  // SetActive bound without arg receives the state
    EXPECT_FALSE(E("Canvas/Toggle/Check").activeSelf());
    t.SetIsOn(false);
    EXPECT_EQ(rec().notes.size(), 2u);
    // Changes the state and the check mark but runs no binding; had it raised the event, there
    // would be four notes.
    t.SetIsOnWithoutNotify(true);
    EXPECT_EQ(rec().notes.size(), 2u);
    EXPECT_TRUE(E("Canvas/Toggle/Check").activeSelf());
    // A press flips the toggle and does raise the event, adding the second pair of notes.
    EXPECT_TRUE(PressButton(E("Canvas/Toggle")));
    EXPECT_FALSE(t.isOn());
    EXPECT_EQ(rec().notes, (Notes{"flag off", "ping", "flag off", "ping"}));
}

TEST_F(UiTest, DropdownSameValueRaisesNothingOtherValuesAreLimited) {
    Load("widgets.json");
    Dropdown& d = *E("Canvas/Dropdown").GetComponent<Dropdown>();
    Text& caption = *E("Canvas/Dropdown/Caption").GetComponent<Text>();
    // The file's 7 is brought within the five options, silently.
    EXPECT_EQ(d.value(), 4);
    EXPECT_EQ(caption.text, "Çok yüksek");
    EXPECT_TRUE(rec().notes.empty());

    // The index passed in, the index expected after limiting, and whether the event is raised.
    struct Step {
        int32_t set;
        int32_t value;
        bool raises;
    };
    // The steps build on each other, starting from 4. The limit comes before the comparison: from
    // 1, -3 becomes 0 and raises; from 0, 9 becomes 4 and raises.
    for (const Step& s : {Step{4, 4, false}, Step{1, 1, true}, Step{1, 1, false}, Step{-3, 0, true},
                          Step{0, 0, false}, Step{9, 4, true}}) {
        SCOPED_TRACE(s.set);
        size_t before = rec().notes.size();
        d.SetValue(s.set);
        EXPECT_EQ(d.value(), s.value);
        EXPECT_EQ(caption.text, d.options()[s.value]);
        if (s.raises) {
            ASSERT_EQ(rec().notes.size(), before + 1);
            // The note comes from SetCount, so it shows that the binding got the limited index:
            // setting -3 gives "count 0".
            EXPECT_EQ(rec().notes.back(), "count " + std::to_string(s.value));
        } else {
            EXPECT_EQ(rec().notes.size(), before);
        }
    }
    // Cutting five options to one pulls the value from 4 down to the only valid index.
    d.SetOptions({"Tek"});
    EXPECT_EQ(d.value(), 0);
}

TEST_F(UiTest, PlaceholderIsEnabledExactlyWhileTheTextIsEmpty) {
    Load("widgets.json");
    Text& placeholder = *E("Canvas/Input/Placeholder").GetComponent<Text>();
    Text& label = *E("Canvas/Input/Label").GetComponent<Text>();
    InputField& input = *E("Canvas/Input").GetComponent<InputField>();
    EXPECT_TRUE(placeholder.enabled());

    // Typing through the placeholder's path finds the input it belongs to.
    EXPECT_TRUE(TypeInto(E("Canvas/Input/Placeholder"), "Kuzey"));
    EXPECT_EQ(input.text(), "Kuzey");
    EXPECT_EQ(label.text, "Kuzey");
    EXPECT_FALSE(placeholder.enabled());
    // The whole string counts as one change followed by one end of edit, not one change per
    // letter.
    EXPECT_EQ(rec().notes, (Notes{"name Kuzey", "end Kuzey"}));

    // TypeInto replaces the text, so typing an empty string clears "Kuzey" and brings the
    // placeholder back.
    EXPECT_TRUE(TypeInto(E("Canvas/Input"), ""));
    EXPECT_TRUE(placeholder.enabled());
    EXPECT_EQ(label.text, "");
    input.InsertText("A");
    EXPECT_FALSE(placeholder.enabled());
    input.DeleteBackward();
    EXPECT_TRUE(placeholder.enabled());

    // As with pressing, a blocked field gives false and keeps its text, while an entity without an
    // input throws.
    input.interactable = false;
    EXPECT_FALSE(TypeInto(E("Canvas/Input"), "Güney"));
    EXPECT_EQ(input.text(), "");
    EXPECT_THROW(TypeInto(E("Target"), "x"), DataError);
}

// No edit happens here: the label and placeholder must be brought in line by the load itself.
TEST_F(UiTest, PlaceholderFollowsTextSetInTheSceneFile) {
    Load("input_preset.json");
    EXPECT_FALSE(E("Canvas/Input/Placeholder").GetComponent<Text>()->enabled());
    EXPECT_EQ(E("Canvas/Input/Label").GetComponent<Text>()->text, "Ada");
}

TEST_F(UiTest, CharacterLimitCountsTurkishLettersAsOne) {
    Load("widgets.json");
    InputField& input = *E("Canvas/Input").GetComponent<InputField>();
    ASSERT_EQ(input.characterLimit(), 5);
    // The ten letters are cut to the first five. Two of those take two bytes each in UTF-8, so a
    // byte limit of 5 would have stopped after "Kağ".
    EXPECT_TRUE(TypeInto(E("Canvas/Input"), "Kağıtçılık"));
    EXPECT_EQ(input.text(), "Kağıt");  // five letters, seven bytes
    EXPECT_EQ(InputField::CountCharacters(input.text()), 5u);
    input.DeleteBackward();
    EXPECT_EQ(input.text(), "Kağı");
    // Four of five places are taken, so only the first of the three letters fits.
    input.InsertText("şçö");
    EXPECT_EQ(input.text(), "Kağış");
    // Zero means no limit: five letters plus three give eight.
    input.SetCharacterLimit(0);
    input.InsertText("ğüİ");
    EXPECT_EQ(input.text(), "Kağışğüİ");
    // Lowering the limit also shortens text that is already there.
    input.SetCharacterLimit(2);
    EXPECT_EQ(input.text(), "Ka");
}

// A reference dumps the target's path and active flag plus values that depend on the widget type.
// The bar's fill is 1.0 because the file's 1.5 was clamped.
TEST_F(UiTest, ReferencesToWidgetsDumpWhatTheyShow) {
    Load("widgets.json");
    const TypeInfo& t = engine.types().Get<Recorder>();
    const Recorder& r = rec();
    Json label = t.FindField("label")->get(r);
    EXPECT_EQ(label["path"], "Canvas/Input/Label");
    EXPECT_EQ(label["active"], true);
    EXPECT_EQ(label["text"], "");
    EXPECT_EQ(label["color"].size(), 4u);
    EXPECT_EQ(
        t.FindField("bar")->get(r),
        (Json{{"path", "Canvas/Bar"}, {"active", true}, {"fill", 1.0}, {"color", {0.0, 1.0, 0.0, 1.0}}}));
    EXPECT_EQ(t.FindField("button")->get(r),
              (Json{{"path", "Canvas/Locked"}, {"active", true}, {"interactable", false}}));
}

TEST_F(UiTest, EveryScenesHasThePointerDispatcherAndTypesKnowTheirHandlers) {
    // The fixture installed the dispatcher as a scene service, so a scene gets one without its
    // file asking for it.
    EXPECT_NE(Load("empty.json").FindService<UiEventSystem>(), nullptr);
    // Masking with these five bits ignores other callback flags. Equality then also proves
    // absence: Button handles clicks and none of the other four.
    unsigned all = kHandlesPointerDown | kHandlesPointerUp | kHandlesPointerClick | kHandlesPointerDrag |
                   kHandlesPointerEndDrag;
    EXPECT_EQ(engine.types().Get<DragProbe>().callbacks & all, all);
    EXPECT_EQ(engine.types().Get<Recorder>().callbacks & all, 0u);
    EXPECT_EQ(engine.types().Get<Button>().callbacks & all, kHandlesPointerClick);
}

}  // namespace
}  // namespace th::test

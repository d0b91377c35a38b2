/*
 * Feeds JSON scripts to ScenarioRunner on a real engine with small test assets and checks the
 * status, the error text and the dumped lines. Run returns 0 when a script passes, 1 when an
 * expectation fails and 2 when the script itself is wrong. Steps are numbered from 0, so after an
 * opening load the step under test is step 1. The engine lives for one test, and values in its
 * store carry over between runs. The last tests start the built program instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameApp.h"
#include "app/ScenarioRunner.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/PointerEventData.h"

using namespace th;

namespace {

// A small component that uses every engine contract a script can reach: fields, a process-wide value,
// operations with and without an argument, a delayed call, a routine and the random source.
class Counter : public Component {
public:
    // A scene may give another value: the totals expected below come out only with a step of 2 in
    // scene 1.
    int32_t step = 1;
    int32_t total = 0;
    float clock = 0;
    Ref<Entity> eye;
    static int32_t draws;

    // Leaves two things pending in game time: one Bump after 1 second and one log line after 2.
    // Right after a load total is therefore still 0, which several tests rely on.
    void Start() override {
        eye = RefTo(scene().Find("Eye"));
        Invoke("Bump", 1.0f);
        StartRoutine(Tick());
    }
    void Update() override { clock += engine().time().deltaTime; }
    void Bump() { total += step; }
    void AddMany(int32_t n) { total += n; }
    void Draw() { draws = engine().random().Range(0, 5); }
    void Persist() { PrefStore::Of(engine()).SetInt("Total", total); }
    Routine Tick() {
        co_await WaitSeconds(2.0f);
        LogInfo("two seconds");
    }
    static void Register(TypeRegistry& t) {
        // The strings are the names scripts use, as in "Counter.step" or "Counter.AddMany"; a name
        // absent from this list is refused, as 'Fly' and 'nope' are below.
        t.Register<Counter>("Counter")
            .Field("step", &Counter::step)
            .State("total", &Counter::total)
            .State("clock", &Counter::clock)
            .State("eye", &Counter::eye)
            .Static("draws", &Counter::draws)
            .Op("Bump", &Counter::Bump)
            .Op("AddMany", &Counter::AddMany)
            .Op("Draw", &Counter::Draw)
            .Op("Persist", &Counter::Persist);
    }
};
int32_t Counter::draws = -1;

// Adds up the drag movements its widget receives.
class DragSum : public Component {
public:
    float dx = 0, dy = 0;
    int32_t ends = 0;
    void OnPointerDrag(const PointerEventData& d) override {
        dx += d.delta.x;
        dy += d.delta.y;
    }
    void OnPointerEndDrag(const PointerEventData&) override { ++ends; }
    static void Register(TypeRegistry& t) {
        t.Register<DragSum>("DragSum")
            .State("dx", &DragSum::dx)
            .State("dy", &DragSum::dy)
            .State("ends", &DragSum::ends);
    }
};

class ScenarioRunnerTest : public testing::Test {
protected:
    ScenarioRunnerTest() {
        EngineConfig c;
        c.assetDir = std::string(TIMBERHAUL_TEST_ROOT) + "/app/data";
        c.echoLog = false;
        engine = CreateGameEngine(c);
        // Scenes name their components by type, so the test types have to be known before the
        // first load.
        Counter::Register(engine->types());
        DragSum::Register(engine->types());
        // `draws` is static and would keep what an earlier test in the same process left; the
        // first test expects -1.
        engine->types().ResetAllStatics();
    }
    // Drops the output of an earlier run first, and copies the error because the runner ends with
    // this call. The text must be valid JSON, since it is parsed before the runner sees it.
    int Run(const std::string& script) {
        out.str("");
        ScenarioRunner r(*engine, out);
        int status = r.Run(Json::parse(script));
        error = r.lastError();
        return status;
    }
    std::vector<Json> Lines() const {
        std::vector<Json> v;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) v.push_back(Json::parse(l));
        return v;
    }
    std::unique_ptr<Engine> engine;
    std::ostringstream out;
    std::string error;
};

// The total of 17 is 2 from the delayed Bump, 10 from AddMany and 5 from the called Bump. The
// delayed one falls inside the first second of steps, before step is set to 5; had it come later,
// the total would be 20. "Counter.AddMany" finds the component by type alone, while
// "Counter/Counter.Bump" names the entity path first.
TEST_F(ScenarioRunnerTest, DrivesTheLoopAndDumpsState) {
    ASSERT_EQ(Run(R"({"dt": 0.1, "steps": [
        {"prefs": {"Dolar": 1000, "ControlMode": "Str"}},
        {"load": 1},
        {"seconds": 1.0},
        {"call": "Counter.AddMany", "arg": 10},
        {"set": "Counter.step", "value": 5},
        {"call": "Counter/Counter.Bump"},
        {"seconds": 1.0},
        {"dump": ["prefs", "fields:Counter", "log"]},
        {"expect": {"prefs.Dolar": 1000, "fields:Counter.total": 17, "fields:Counter.eye.path": "Eye"}}
    ]})"),
              0)
        << error;
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const Json& d = lines[0];
    // The index of the dump in the script, not Counter's field of the same name.
    EXPECT_EQ(d["step"], 7);
    EXPECT_EQ(d["scene"], 1);
    EXPECT_EQ(d["prefs"]["ControlMode"], "Str");
    EXPECT_EQ(d["fields:Counter"]["path"], "Counter");
    EXPECT_EQ(d["fields:Counter"]["draws"], -1);
    // the load runs the first frame, then 20 more
    EXPECT_NEAR(d["fields:Counter"]["clock"].get<double>(), 2.1, 1e-4);
    // Other lines may be in the log too, so the routine's line is searched for.
    bool sawRoutine = false;
    for (const auto& l : d["log"]) sawRoutine |= l["text"] == "two seconds";
    EXPECT_TRUE(sawRoutine);
}

// The listed numbers become the next results of the random source, in order, so Range(0, 5) gives
// 4 and then 1. The "::" form names the static by its type, with no entity.
TEST_F(ScenarioRunnerTest, ForcedDrawsAndProcessWideValues) {
    ASSERT_EQ(Run(R"({"steps": [
        {"load": 1}, {"random": [4, 1]},
        {"call": "Counter.Draw"}, {"expect": {"fields:Counter.draws": 4}},
        {"call": "Counter.Draw"}, {"expect": {"fields:Counter.draws": 1}},
        {"set": "Counter::draws", "value": 9}, {"expect": {"fields:Counter.draws": 9}}
    ]})"),
              0)
        << error;
}

// Frames still run at scale 0, 50 of them for 5 seconds at 0.1, but game time stands still, so the
// Bump due after 1 second stays pending. Back at scale 1 it fires once and adds the step of 2.
TEST_F(ScenarioRunnerTest, TimeScaleZeroFreezesDelayedCalls) {
    ASSERT_EQ(Run(R"({"dt": 0.1, "steps": [
        {"load": 1}, {"timescale": 0}, {"seconds": 5},
        {"expect": {"fields:Counter.total": 0}},
        {"timescale": 1}, {"seconds": 1.05},
        {"expect": {"fields:Counter.total": 2}}
    ]})"),
              0)
        << error;
}

// An inactive entity is listed as false rather than left out, as Panel/Lamp shows.
TEST_F(ScenarioRunnerTest, ActiveDumpListsEveryEntityPath) {
    ASSERT_EQ(Run(R"({"steps": [{"load": 0}, {"dump": ["active"]},
        {"expect": {"active.Panel/Lamp": false, "active.Sound": true}}]})"),
              0)
        << error;
}

// Both drag steps belong to one drag: the pointer stays down between them, so no end is counted
// until the release. Typing is aimed at the Placeholder below HUD/Name yet lands in that entity's
// InputField, which keeps "Kuzey", 5 of the 14 characters sent.
TEST_F(ScenarioRunnerTest, PointerStepsPressTypeAndDragWidgets) {
    ASSERT_EQ(Run(R"({"steps": [
        {"load": 2},
        {"press": "HUD/Locked"},
        {"press": "HUD/Add"},
        {"press": "HUD/Add"},
        {"type": "HUD/Name/Placeholder", "text": "Kuzey Lojistik"},
        {"drag": "HUD/DragPad", "delta": [35, 0]},
        {"frames": 1},
        {"drag": "HUD/DragPad", "delta": [0, 20]},
        {"frames": 1},
        {"expect": {"fields:DragSum.ends": 0}},
        {"release": 0},
        {"frames": 1},
        {"expect": {"fields:Counter.total": 5, "fields:HUD/Name/InputField.text": "Kuzey",
                    "fields:HUD/Name/InputField.textComponent.text": "Kuzey",
                    "fields:DragSum.dx": 35, "fields:DragSum.dy": 20, "fields:DragSum.ends": 1}}
    ]})"),
              0)
        << error;
}

TEST_F(ScenarioRunnerTest, FailedExpectationIsStatusOne) {
    EXPECT_EQ(Run(R"({"steps": [{"load": 1}, {"expect": {"fields:Counter.total": 3}}]})"), 1);
    EXPECT_NE(error.find("step 1 (expect): fields:Counter.total: expected 3, got 0"), std::string::npos)
        << error;
}

struct BadScript {
    const char* script;
    const char* message;
};
// googletest calls this to show the parameter in its output; without it the two pointers would be
// printed as raw bytes.
void PrintTo(const BadScript& b, std::ostream* os) {
    *os << b.message;
}

class BadScriptTest : public ScenarioRunnerTest, public testing::WithParamInterface<BadScript> {};

TEST_P(BadScriptTest, StopsWithStatusTwoNamingTheStep) {
    // Written before the run and read after it: a refused script must leave what was stored alone.
    PrefStore::Of(*engine).SetInt("Saved", 5);
    EXPECT_EQ(Run(GetParam().script), 2);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_EQ(PrefStore::Of(*engine).GetInt("Saved"), 5);
}

// Each message is a piece to be found in the error, so some name the step and others only the
// reason. Errors outside the steps, such as a bad dt, begin with "script:". In the forged-line
// case JSON turns \n into a real line break, and the error must show it as a backslash and an n
// again.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BadScriptTest,
    testing::Values(
        BadScript{R"({"steps": [{"jump": 1}]})", "step 0 (jump): unknown step key \"jump\""},
        // What the script says is quoted on one log line: a line break in it cannot forge another.
        BadScript{R"({"steps": [{"jump\nERROR forged": 1}]})", "unknown step key \"jump\\nERROR forged\""},
        BadScript{R"({"steps": [{"load": 1}, {"call": "Nobody.Bump"}]})",
                  "step 1 (call): unknown component type 'Nobody'"},
        BadScript{R"({"steps": [{"load": 1}, {"call": "Counter.Fly"}]})", "Counter has no operation 'Fly'"},
        BadScript{R"({"steps": [{"load": 1}, {"call": "Counter.AddMany", "arg": "x"}]})",
                  "operation 'Counter.AddMany' takes an integer; this call passes a string"},
        BadScript{R"({"steps": [{"load": 1}, {"call": "Ghost/Counter.Bump"}]})", "no entity at path 'Ghost'"},
        BadScript{R"({"steps": [{"load": 1}, {"set": "Counter.nope", "value": 1}]})",
                  "Counter has no field 'nope'"},
        BadScript{R"({"steps": [{"load": 1}, {"set": "Counter.step", "value": "x"}]})",
                  "expected an integer"},
        BadScript{R"({"steps": [{"load": 9}]})", "scene 9 is not in the build table"},
        BadScript{R"({"steps": [{"load": 2}, {"press": "HUD/Nope"}]})",
                  "step 1 (press): no entity at path 'HUD/Nope'"},
        BadScript{R"({"steps": [{"load": 2}, {"press": "Counter"}]})",
                  "'Counter' has no Button, Toggle or InputButton to press"},
        BadScript{R"({"steps": [{"load": 2}, {"type": "Counter", "text": "x"}]})", "is not a text input"},
        BadScript{R"({"steps": [{"load": 2}, {"drag": "HUD/DragPad"}]})",
                  "step 1 (drag): delta: expected [x, y] in pixels, y upward, got null"},
        BadScript{R"({"steps": [{"load": 2}, {"release": "left"}]})",
                  "step 1 (release): expected a pointer button: 0, 1 or 2, got \"left\""},
        BadScript{R"({"steps": [{"dump": ["weather"]}]})", "unknown dump source 'weather'"},
        BadScript{
            R"({"steps": [{"settle": "soon"}]})",
            "step 0 (settle): expected the most seconds of real time to wait, from 0 to 600, got \"soon\""},
        BadScript{R"({"steps": [{"settle": -1}]})",
                  "step 0 (settle): expected the most seconds of real time"},
        BadScript{R"({"steps": [{"settle": 1e9}]})", "from 0 to 600"},
        BadScript{R"({"dt": -1, "steps": []})",
                  "script: dt: expected a number of seconds from 1e-06 to 1, got -1"},
        BadScript{R"([1, 2])", "script: expected an object {\"dt\", \"seed\", \"steps\"}, got a list"}));

// A step has exactly one kind, and only the keys its kind takes: a second kind was once dropped silently.
TEST_F(ScenarioRunnerTest, AStepWithTwoKindsOrAForeignKeyIsAScriptError) {
    struct Case {
        const char* step;
        const char* message;
    };
    // A message names the two kinds in alphabetical order, not in the order written. "comment" is
    // a known key but no kind, so alone it is refused for lacking one; the misspelt "tolerence" is
    // refused as unknown.
    const Case cases[] = {
        {R"({"frames": 1, "expect": {"fields:Counter.total": 0}})",
         "step 1 (frames): a step has exactly one kind; this one has \"expect\" and \"frames\""},
        {R"({"load": 1, "call": "Counter.Bump"})",
         "a step has exactly one kind; this one has \"call\" and \"load\""},
        {R"({"frames": 1, "arg": 2})",
         "step 1 (frames): \"arg\" belongs to a \"call\" step, not to \"frames\""},
        {R"({"arg": 2})", "step 1 (arg): \"arg\" belongs to a \"call\" step"},
        {R"({"comment": "nothing to do"})", "a step needs one of: prefs, load, frames"},
        {R"({"expect": {"fields:Counter.total": 0}, "tolerence": 1})", "unknown step key \"tolerence\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // The load before the refused step still runs, and it runs one frame. Had {"frames": 1}
        // been carried out before the refusal, the count would have grown by 2.
        const auto before = engine->time().frameCount;
        EXPECT_EQ(Run(std::string(R"({"steps": [{"load": 1}, )") + c.step + "]}"), 2);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(engine->time().frameCount, before + 1) << "a refused step runs no part of itself";
    }
}

// Integers compare exactly (money is counted, not measured); floats within the tolerance; an integer
// store key never written reads 0, as the store reads it.
TEST_F(ScenarioRunnerTest, ExpectComparesIntegersExactlyAndFloatsWithinATolerance) {
    struct Case {
        const char* expect;
        int status;
    };
    // 25950 and 2000150000 are within one part in ten thousand of the stored values, so a relative
    // tolerance of that size would wrongly pass them. 2000000001 would equal 2000000000 in a
    // 32-bit float, which has steps of 128 there. The clock rows place the default tolerance
    // roughly between 0.00005 and 0.001. A negative tolerance is a script error, status 2, not a
    // mismatch.
    const Case cases[] = {
        {R"({"prefs.Dolar": 25952})", 0},
        {R"({"prefs.Dolar": 25952.0})", 0},
        {R"({"prefs.Dolar": 25950})", 1},
        {R"({"prefs.Dolar": 25952.5})", 1},
        {R"({"prefs.Big": 2000000000})", 0},
        {R"({"prefs.Big": 2e9})", 0},
        {R"({"prefs.Big": 2000150000})", 1},
        {R"({"prefs.Big": 2000000001})", 1},
        {R"({"prefs.Big": 2.000000001e9})", 1},
        {R"({"prefs.Big": 2000000000.0}, "tolerance": 0.5)", 0},
        {R"({"prefs.Big": 2000000001}, "tolerance": 0.5)", 1},  // no tolerance for an integer
        {R"({"prefs.Neg": -7})", 0},
        {R"({"prefs.Neg": -7.0})", 0},
        {R"({"prefs.Neg": 7})", 1},
        {R"({"prefs.Never": 0})", 0},
        {R"({"prefs.Never": 0.0})", 0},
        {R"({"prefs.Never": ""})", 0},
        {R"({"prefs.Never": 1})", 1},
        {R"({"prefs.Never": "x"})", 1},
        {R"({"prefs.Name": "Kuzey"})", 0},
        {R"({"prefs.Name": 0})", 1},
        {R"({"fields:Counter.clock": 1.0})", 0},  // 60 frames of 1/60 s, summed in floats
        {R"({"fields:Counter.clock": 1.00005})", 0},
        {R"({"fields:Counter.clock": 1.001})", 1},
        {R"({"fields:Counter.clock": 1.001}, "tolerance": 0.01)", 0},
        {R"({"fields:Counter.clock": 1.2}, "tolerance": 0.01)", 1},
        {R"({"fields:Counter.total": 1.5})", 1},
        {R"({"fields:Counter.total": 1}, "tolerance": -1)", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect);
        PrefStore::Of(*engine).SetInt("Dolar", 25952);
        PrefStore::Of(*engine).SetInt("Big", 2000000000);
        PrefStore::Of(*engine).SetInt("Neg", -7);
        PrefStore::Of(*engine).SetString("Name", "Kuzey");
        // The load runs one frame and the step 59 more: 60 frames, 1 second of clock. Loading
        // again starts the Counter afresh, so the clock does not add up over the cases.
        EXPECT_EQ(
            Run(std::string(R"({"steps": [{"load": 1}, {"frames": 59}, {"expect": )") + c.expect + "}]}"),
            c.status)
            << error;
    }
    EXPECT_EQ(Run(R"({"steps": [{"expect": {"prefs.Never": 3}}]})"), 1);
    EXPECT_NE(error.find("prefs.Never: expected 3, got 0 (the key was never written)"), std::string::npos)
        << error;
    EXPECT_EQ(Run(R"({"steps": [{"expect": {"prefs.Big": 2000150000}}]})"), 1);
    EXPECT_NE(error.find("prefs.Big: expected 2000150000, got 2000000000"), std::string::npos) << error;
}

// Every kind of the table checks what it is given: a value of the wrong kind is a script error naming
// the step, never a library exception or a crash.
TEST_F(ScenarioRunnerTest, EveryStepKindRefusesAValueOfTheWrongKind) {
    // The kinds come from the runner's own table, so one added later is tested without a change
    // here.
    for (const auto& kind : ScenarioRunner::StepKinds()) {
        // These values fit no kind: null is nothing, the object holds a list where an entry's
        // value should be, the list holds a list, and 1e300 is beyond the numeric ranges.
        for (const char* value : {"null", "{\"x\": []}", "[[1]]", "1e300"}) {
            SCOPED_TRACE(std::string(kind.name) + ": " + value);
            EXPECT_EQ(Run(std::string(R"({"steps": [{"load": 1}, {")") + kind.name + "\": " + value + "}]}"),
                      2);
            EXPECT_NE(error.find(std::string("step 1 (") + kind.name + ")"), std::string::npos) << error;
            // The JSON library puts "json.exception" in its own messages, so finding it would mean
            // that a value was used before it was checked.
            EXPECT_EQ(error.find("json.exception"), std::string::npos) << "unchecked: " << error;
        }
    }
}

// Numbers a script gives are never reinterpreted: one outside what its key takes is a script error that
// names the step, the key and what was expected.
TEST_F(ScenarioRunnerTest, OutOfRangeNumbersAreScriptErrors) {
    struct Case {
        const char* step;
        const char* message;
    };
    // Several values would turn into believable ones if cut to 32 bits: 4294967297 becomes scene
    // 1, 4294967296 becomes a draw of 0 and 18446744073709551615 becomes -1. Entries of a list are
    // named by index from 0, so random.1 is the second number.
    const Case cases[] = {
        {R"({"frames": 100000000000})",
         "step 1 (frames): expected an integer from 0 to 10000000, got 100000000000"},
        {R"({"frames": 2147483648})",
         "step 1 (frames): expected an integer from 0 to 10000000, got 2147483648"},
        {R"({"frames": -1})", "step 1 (frames): expected an integer from 0 to 10000000, got -1"},
        {R"({"frames": 1.5})", "step 1 (frames): expected an integer from 0 to 10000000, got 1.5"},
        {R"({"seconds": 1e300})", "step 1 (seconds): expected a number of seconds from 0 to 10000000 frames"},
        {R"({"load": 4294967297})", "step 1 (load): expected a scene index, got 4294967297"},
        {R"({"load": -1})", "step 1 (load): expected a scene index, got -1"},
        {R"({"random": [1, 4294967296]})",
         "step 1 (random): random.1: expected a 32-bit integer, got 4294967296"},
        {R"({"timescale": 1e9})", "step 1 (timescale): expected a number from 0 to 100, got 1000000000.0"},
        {R"({"axis": {"Horizontal": 1e300}})",
         "step 1 (axis): axis.Horizontal: expected a number, got 1e+300"},
        {R"({"release": 1e9})", "step 1 (release): expected a pointer button: 0, 1 or 2, got 1000000000.0"},
        {R"({"prefs": {"Dolar": 18446744073709551615}})",
         "step 1 (prefs): prefs.Dolar: expected a 32-bit integer, got 18446744073709551615"},
        {R"({"prefs": {"Dolar": [1000]}})",
         "step 1 (prefs): prefs.Dolar: expected an integer or a string, got a list"},
        {R"({"expect": {"prefs.Dolar": [1000]}})",
         "step 1 (expect): prefs.Dolar: expected a number or a string, got a list"},
        {R"({"set": "Counter.step", "value": 18446744073709551615})",
         "step 1 (set): Counter.step: integer out of the 32-bit range: 18446744073709551615"},
        {R"({"call": "Counter.AddMany", "arg": 18446744073709551615})",
         "step 1 (call): operation 'AddMany' takes an integer, got 18446744073709551615"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(Run(std::string(R"({"steps": [{"load": 1}, )") + c.step + "]}"), 2);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // A double can hold 1e-300 and it is above zero, so only the lower limit of 1e-06 refuses it.
    EXPECT_EQ(Run(R"({"dt": 1e-300, "steps": []})"), 2);
    EXPECT_NE(error.find("script: dt: expected a number of seconds from 1e-06 to 1, got 1e-300"),
              std::string::npos)
        << error;
    // A number no double holds stops the file's reading, with its place.
    std::filesystem::path file = testing::TempDir() + "dt-" + std::to_string(::getpid()) + ".json";
    std::ofstream(file) << R"({"dt": 1e400, "steps": []})";
    ScenarioRunner r(*engine, out);
    EXPECT_EQ(r.RunFile(file), 2);
    EXPECT_NE(r.lastError().find(".json:1:12: number out of range: 1e400"), std::string::npos)
        << r.lastError();
}

// The program itself: the same script twice gives byte-identical output.
std::string RunBinary(const std::string& args) {
    std::string cmd = std::string(TIMBERHAUL_BIN) + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = pclose(p);
    out += "\nstatus=" + std::to_string(WEXITSTATUS(status));
    return out;
}

TEST(TimberhaulSim, SameScriptSameSeedIsByteIdentical) {
    std::string dir = testing::TempDir();
    std::string script = dir + "/determinism.json";
    std::ofstream(script) << R"({"dt": 0.02, "seed": 5, "steps": [
        {"load": 0}, {"frames": 30}, {"set": "Sound/AudioSource.pitch", "value": 1.25},
        {"call": "Sound/AudioSource.Stop"}, {"frames": 3},
        {"dump": ["prefs", "active", "fields:Sound/AudioSource", "log"]}]})";
    std::string assets = std::string(TIMBERHAUL_TEST_ROOT) + "/app/data";
    std::string a = RunBinary("sim " + script + " --assets " + assets);
    std::string b = RunBinary("sim " + script + " --assets " + assets);
    // Two runs failing alike would also be equal, so the next checks make sure that the script
    // worked: the changed pitch shows in the dump and the status is 0.
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find("\"pitch\":1.25"), std::string::npos) << a;
    EXPECT_NE(a.find("status=0"), std::string::npos) << a;
}

TEST(TimberhaulSim, BadScriptExitsTwoAndCheckReportsBrokenAssets) {
    std::string dir = testing::TempDir();
    std::string script = dir + "/bad.json";
    std::ofstream(script) << R"({"steps": [{"frames": "ten"}]})";
    EXPECT_NE(RunBinary("sim " + script).find("status=2"), std::string::npos);
    std::string assets = std::string(TIMBERHAUL_TEST_ROOT) + "/app/data";
    // scene 1 uses a type only this test registers, so the real program must reject it.
    EXPECT_NE(RunBinary("check --assets " + assets).find("status=1"), std::string::npos);
}

}  // namespace

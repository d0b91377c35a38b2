#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"

using namespace th;

namespace {

// Records every callback it receives into one journal the tests read.
std::vector<std::string> gJournal;

class Probe : public Component {
public:
    std::string label = "p";
    int32_t count = 0;
    float speed = 1.5f;
    Ref<Entity> target;
    TemplateRef spawn;
    std::vector<Ref<Entity>> list;
    int updates = 0;
    static int32_t shared;

    void Awake() override { gJournal.push_back(label + ".Awake"); }
    void OnEnable() override { gJournal.push_back(label + ".OnEnable"); }
    void OnDisable() override { gJournal.push_back(label + ".OnDisable"); }
    void Start() override { gJournal.push_back(label + ".Start"); }
    void Update() override {
        ++updates;
        gJournal.push_back(label + ".Update");
    }
    void LateUpdate() override { gJournal.push_back(label + ".LateUpdate"); }
    void FixedUpdate() override { gJournal.push_back(label + ".FixedUpdate"); }
    void OnDestroy() override { gJournal.push_back(label + ".OnDestroy"); }

    void Ping() { gJournal.push_back(label + ".Ping@" + std::to_string(engine().time().frameCount)); }
    void Add(int32_t n) { count += n; }

    Routine Countdown(float seconds) {
        gJournal.push_back(label + ".routine-begin");
        co_await WaitSeconds(seconds);
        gJournal.push_back(label + ".routine-end@" + std::to_string(engine().time().frameCount));
    }
    Routine EveryFrame() {
        for (int i = 0;; ++i) {
            gJournal.push_back(label + ".tick" + std::to_string(i));
            co_await NextFrame();
        }
    }

    static void Register(TypeRegistry& t) {
        t.Register<Probe>("Probe")
            .Field("label", &Probe::label)
            .Field("count", &Probe::count)
            .Field("speed", &Probe::speed)
            .Field("target", &Probe::target)
            .Field("spawn", &Probe::spawn)
            .Field("list", &Probe::list)
            .State("updates", &Probe::updates)
            .Static("shared", &Probe::shared)
            .Op("Ping", &Probe::Ping)
            .Op("Add", &Probe::Add);
    }
};
int32_t Probe::shared = 7;

// A type with no per-frame callbacks: it must never be put on the per-frame lists.
class Quiet : public Component {
public:
    static void Register(TypeRegistry& t) { t.Register<Quiet>("Quiet"); }
};

class EngineTest : public testing::Test {
protected:
    EngineTest() : engine(Config()) {
        Probe::Register(engine.types());
        Quiet::Register(engine.types());
        gJournal.clear();
    }
    static EngineConfig Config() {
        EngineConfig c;
        c.assetDir = std::string(TIMBERHAUL_TEST_ROOT) + "/engine/core/data";
        c.echoLog = false;
        return c;
    }
    Scene& Load(const std::string& file) {
        engine.LoadSceneFileNow(engine.config().assetDir / "scenes" / file, 1);
        return *engine.scene();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
    }
    std::vector<std::string> Take() {
        auto j = gJournal;
        gJournal.clear();
        return j;
    }
    Engine engine;
};

TEST_F(EngineTest, LifecycleFollowsFrameOrder) {
    Scene& s = Load("probe.json");
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    s.Find("A")->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable"}));
    Frames(1);
    EXPECT_TRUE(Take().empty());
    s.Find("A")->SetActive(true);
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnEnable", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(EngineTest, AwakeWaitsForAnInactiveEntityAndStartForTheFirstUpdate) {
    Scene& s = Load("probe.json");
    Take();
    Entity& hidden = s.CreateEntity("Hidden");
    hidden.SetActive(false);
    auto& p = hidden.AddComponent<Probe>();
    p.label = "h";
    Frames(2);
    for (const auto& line : Take()) EXPECT_NE(line.rfind("h.", 0), 0u) << line;
    hidden.SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"h.Awake", "h.OnEnable"}));
    Frames(1);
    auto j = Take();
    ASSERT_GE(j.size(), 2u);
    // Start comes before the first fixed step of the frame.
    EXPECT_EQ(j[0], "h.Start");
    EXPECT_EQ(j[1], "a.FixedUpdate");
}

TEST_F(EngineTest, SceneFieldsAreSetBeforeAwakeAndReferencesResolve) {
    Scene& s = Load("probe.json");
    auto* p = s.Find("A")->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);  // constructor default kept
    ASSERT_TRUE(p->target);
    EXPECT_EQ(p->target->Path(), "A/Child");  // a forward reference
    EXPECT_EQ(p->list.size(), 2u);
    EXPECT_EQ(s.FindWithTag("Vehicle")->name(), "Child");
}

TEST_F(EngineTest, DestroyIsDeferredAndHandlesReadNoneAfterwards) {
    Scene& s = Load("probe.json");
    Frames(1);
    Entity* a = s.Find("A");
    Ref<Entity> ref = RefTo(a);
    Ref<Entity> child = RefTo(s.Find("A/Child"));
    Ref<Probe> probe = RefOf(*a->GetComponent<Probe>());
    s.Destroy(*a);
    EXPECT_TRUE(ref);  // still there for the rest of the frame
    Take();
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(child);
    EXPECT_FALSE(probe);
    EXPECT_EQ(s.Find("A"), nullptr);
    auto j = Take();
    EXPECT_EQ(j.back(), "a.OnDestroy");
}

TEST_F(EngineTest, InvokeByNameWaitsGameTimeAndFreezesAtTimeScaleZero) {
    Scene& s = Load("probe.json");
    Frames(1);
    auto* p = s.Find("A")->GetComponent<Probe>();
    p->Invoke("Ping", 0.5f);
    Take();
    Frames(29);
    EXPECT_TRUE(
        std::none_of(gJournal.begin(), gJournal.end(), [](auto& l) { return l.find("Ping") != l.npos; }));
    engine.time().timeScale = 0;
    Frames(100);
    EXPECT_TRUE(
        std::none_of(gJournal.begin(), gJournal.end(), [](auto& l) { return l.find("Ping") != l.npos; }));
    engine.time().timeScale = 1;
    Frames(1);
    EXPECT_NE(std::find(gJournal.begin(), gJournal.end(), "a.Ping@131"), gJournal.end());
}

TEST_F(EngineTest, InvokeOfUnknownOperationIsLoggedNotCrashing) {
    Scene& s = Load("probe.json");
    s.Find("A")->GetComponent<Probe>()->Invoke("Nope", 1);
    EXPECT_TRUE(engine.log().Contains("has no operation 'Nope'"));
}

TEST_F(EngineTest, DelayedCallsEndWithTheirComponent) {
    Scene& s = Load("probe.json");
    Frames(1);
    s.Find("A")->GetComponent<Probe>()->Invoke("Ping", 0.1f);
    s.Destroy(*s.Find("A"));
    Frames(20);
    EXPECT_EQ(s.scheduler().PendingInvokes(), 0u);
    EXPECT_TRUE(
        std::none_of(gJournal.begin(), gJournal.end(), [](auto& l) { return l.find("Ping") != l.npos; }));
}

TEST_F(EngineTest, RoutinesRunToFirstWaitAtOnceThenResumeAfterUpdate) {
    Scene& s = Load("probe.json");
    Frames(1);
    auto* p = s.Find("A")->GetComponent<Probe>();
    Take();
    p->StartRoutine(p->Countdown(1.0f));
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.routine-begin"}));
    Frames(59);
    EXPECT_EQ(std::count_if(gJournal.begin(), gJournal.end(),
                            [](auto& l) { return l.find("routine-end") != l.npos; }),
              0);
    Frames(1);
    auto j = Take();
    auto it = std::find(j.begin(), j.end(), "a.routine-end@61");
    ASSERT_NE(it, j.end());
    // after Update, before LateUpdate
    EXPECT_EQ(*(it - 1), "a.Update");
    EXPECT_EQ(*(it + 1), "a.LateUpdate");
}

TEST_F(EngineTest, RoutinesStopWhenTheEntityIsDeactivated) {
    Scene& s = Load("probe.json");
    Frames(1);
    auto* p = s.Find("A")->GetComponent<Probe>();
    p->StartRoutine(p->EveryFrame());
    Frames(2);
    EXPECT_EQ(s.scheduler().RunningRoutines(), 1u);
    s.Find("A")->SetActive(false);
    EXPECT_EQ(s.scheduler().RunningRoutines(), 0u);
    s.Find("A")->SetActive(true);
    Take();
    Frames(2);
    EXPECT_TRUE(
        std::none_of(gJournal.begin(), gJournal.end(), [](auto& l) { return l.find("tick") != l.npos; }));
}

TEST_F(EngineTest, FindWithTagTakesTheFirstActiveEntity) {
    Scene& s = Load("probe.json");
    Entity& e1 = s.CreateEntity("T1");
    e1.SetTag("Vagon");
    e1.SetActive(false);
    Entity& e2 = s.CreateEntity("T2");
    e2.SetTag("Vagon");
    Entity& e3 = s.CreateEntity("T3");
    e3.SetTag("Vagon");
    EXPECT_EQ(s.FindWithTag("Vagon"), &e2);
    EXPECT_EQ(s.FindWithTag("vagon"), nullptr);  // exact comparison
}

TEST_F(EngineTest, SetParentKeepsWorldPoseOrLocalPose) {
    Scene& s = Load("probe.json");
    Entity& parent = s.CreateEntity("P");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(Quat::Euler(0, 90, 0));
    Entity& a = s.CreateEntity("Keep");
    a.transform().SetPosition({0, 0, 5});
    a.transform().SetParent(&parent.transform(), true);
    EXPECT_EQ(a.transform().position(), Vec3(0, 0, 5));
    EXPECT_TRUE(a.transform().IsChildOf(parent.transform()));
    Entity& b = s.CreateEntity("Local");
    b.transform().SetLocalPosition({0, 0, 5});
    b.transform().SetParent(&parent.transform(), false);
    // local (0,0,5) under a parent turned 90 degrees right lies 5 m to its right.
    Vec3 p = b.transform().position();
    EXPECT_NEAR(p.x, 15, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    EXPECT_FALSE(parent.transform().SetParent(&b.transform()));  // no cycles
    // The parent's turn makes world right the child's forward.
    EXPECT_NEAR(b.transform().InverseTransformDirection(Vec3::Right()).z, 1, 1e-5);
}

TEST_F(EngineTest, LookAtTurnsForwardToTheTarget) {
    Scene& s = Load("probe.json");
    Entity& e = s.CreateEntity("Eye");
    e.transform().SetPosition({0, 10, 0});
    e.transform().LookAt({0, 0, 0});
    Vec3 f = e.transform().forward();
    EXPECT_NEAR(f.y, -1, 1e-5);
}

TEST_F(EngineTest, SceneLoadRequestedMidFrameHappensAtTheEnd) {
    Load("probe.json");
    engine.LoadScene(0);  // not in this test build table: logged, current scene kept
    Frames(1);
    EXPECT_TRUE(engine.log().Contains("cannot be loaded"));
    EXPECT_NE(engine.scene()->Find("A"), nullptr);
}

TEST_F(EngineTest, TemplatesCopyWithTheirOwnReferences) {
    Scene& s = Load("probe.json");
    Entity& t = s.Instantiate(TemplateRef{"Crate"}, {1, 2, 3}, Quat::Identity());
    EXPECT_EQ(t.name(), "Crate");
    EXPECT_EQ(t.transform().position(), Vec3(1, 2, 3));
    auto* p = t.GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->target);
    EXPECT_EQ(p->target.Get(), t.FindChild("Lid"));
    Entity& t2 = s.Instantiate(TemplateRef{"Crate"});
    EXPECT_EQ(t2.GetComponent<Probe>()->target.Get(), t2.FindChild("Lid"));
}

TEST_F(EngineTest, BrokenTemplateCopyIsLoggedAndGivesAnEmptyEntity) {
    Scene& s = Load("probe.json");
    Entity& e = s.Instantiate(TemplateRef{"NoSuchThing"});
    EXPECT_EQ(e.name(), "NoSuchThing");
    EXPECT_TRUE(engine.log().Contains("no template named 'NoSuchThing'"));
}

struct BadScene {
    const char* file;
    const char* message;
};
void PrintTo(const BadScene& b, std::ostream* os) {
    *os << b.file;
}

class BadSceneTest : public EngineTest, public testing::WithParamInterface<BadScene> {};

TEST_P(BadSceneTest, IsRejectedWithItsPlaceAndTheCurrentSceneStays) {
    Load("probe.json");
    try {
        Load(GetParam().file);
        FAIL() << "loaded a broken scene";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
    EXPECT_NE(engine.scene()->Find("A"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSceneTest,
    testing::Values(BadScene{"bad_type.json", "entity 'X': unknown component type 'Nope'"},
                    BadScene{"bad_field.json", "entity 'X': component 'Probe': unknown field 'cuont'"},
                    BadScene{"bad_value.json",
                             "component 'Probe': field 'count': expected an integer, got a string"},
                    BadScene{"bad_ref.json", "field 'target': no entity at path 'Nowhere'"},
                    BadScene{"bad_state.json", "field 'updates' is internal state"},
                    BadScene{"bad_json.json", "bad_json.json:3:"},
                    BadScene{"bad_template.json", "no template named 'Ghost'"},
                    BadScene{"missing.json", "missing.json: cannot be read"}));

TEST_F(EngineTest, RegistryKnowsWhichCallbacksATypeUses) {
    EXPECT_EQ(engine.types().Get<Probe>().callbacks, kCallsUpdate | kCallsLateUpdate | kCallsFixedUpdate);
    EXPECT_EQ(engine.types().Get<Quiet>().callbacks, 0u);
}

TEST_F(EngineTest, StaticsResetToTheirInitialValues) {
    Probe::shared = 99;
    engine.types().ResetAllStatics();
    EXPECT_EQ(Probe::shared, 7);
}

TEST_F(EngineTest, StaticsRegisteredAgainAfterAChangeStillResetToTheProcessStartValue) {
    Probe::shared = 42;
    TypeRegistry later;
    Probe::Register(later);
    later.ResetAllStatics();
    EXPECT_EQ(Probe::shared, 7);
}

TEST_F(EngineTest, OperationsCheckTheirArgumentKind) {
    const OperationInfo* add = engine.types().Get<Probe>().FindOperation("Add");
    ASSERT_NE(add, nullptr);
    EXPECT_THROW(ConvertArg(*add, Json("3")), DataError);
    EXPECT_THROW(ConvertArg(*add, Json(1.5)), DataError);
    EXPECT_EQ(ConvertArg(*add, Json(3)), Json(3));
}

TEST(Random, RangesAndForcedDraws) {
    Random r(42);
    for (int i = 0; i < 1000; ++i) {
        int v = r.Range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        float f = r.Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(r.Range(3, 3), 3);
    r.Force({4, 0});
    EXPECT_EQ(r.Range(0, 5), 4);
    EXPECT_EQ(r.Range(0, 5), 0);
    Random a(7), b(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(EngineSettings, QualityAgainCostsNothingAndUrlsAreWebOnly) {
    EngineConfig c;
    c.echoLog = false;
    Engine e(c);
    int calls = 0;
    e.AddQualityListener([&](int) { ++calls; });
    e.SetQualityLevel(3);
    e.SetQualityLevel(3);
    EXPECT_EQ(e.qualityChanges(), 1);
    EXPECT_EQ(calls, 1);
    e.SetQualityLevel(9);
    EXPECT_EQ(e.qualityLevel(), 4);
    e.OpenURL("https://example.org/x");
    e.OpenURL("file:///etc/passwd");
    EXPECT_EQ(e.openedUrls(), std::vector<std::string>{"https://example.org/x"});
    EXPECT_TRUE(e.log().Contains("OpenURL https://example.org/x"));
    EXPECT_TRUE(e.log().Contains("refused"));
}

}  // namespace

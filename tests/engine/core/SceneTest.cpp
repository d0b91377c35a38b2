// Scenes: the lifecycle callbacks in frame order, deferred destroys, finding entities and components.
#include "CoreTestSupport.h"

using namespace th;
using namespace th::test;

namespace {

using SceneTest = CoreTest;

TEST_F(SceneTest, LifecycleFollowsFrameOrder) {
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

TEST_F(SceneTest, AwakeWaitsForAnInactiveEntityAndStartForTheFirstUpdate) {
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

TEST_F(SceneTest, DestroyIsDeferredAndHandlesReadNoneAfterwards) {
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

TEST_F(SceneTest, FindWithTagTakesTheFirstActiveEntity) {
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

// Type lookups follow the scene as it changes, at once: an added component is found in the same frame, in
// the order of the entities, a disabled one or one on an inactive entity only when inactive ones are asked
// for, a destroyed one until the end of the frame and not after.
TEST_F(SceneTest, TypeLookupsFollowEveryChange) {
    Scene& s = Load("probe.json");
    auto labels = [&s](bool inactive) {
        std::vector<std::string> out;
        for (Probe* p : s.FindObjectsOfType<Probe>(inactive)) out.push_back(p->label);
        return out;
    };
    using List = std::vector<std::string>;
    EXPECT_EQ(labels(false), List{"a"});
    Entity& b = s.CreateEntity("B");
    b.AddComponent<Probe>().label = "b";
    EXPECT_EQ(labels(false), (List{"a", "b"}));
    Entity& c = s.CreateEntity("C");
    Probe& pc = c.AddComponent<Probe>();
    pc.label = "c";
    pc.SetEnabled(false);
    EXPECT_EQ(labels(false), (List{"a", "b"}));
    EXPECT_EQ(labels(true), (List{"a", "b", "c"}));
    s.Find("A")->SetActive(false);
    EXPECT_EQ(labels(false), List{"b"});
    EXPECT_EQ(s.FindObjectOfType<Probe>()->label, "b");
    s.Destroy(b);
    EXPECT_EQ(labels(true), (List{"a", "b", "c"})) << "until the end of the frame";
    Frames(1);
    EXPECT_EQ(labels(true), (List{"a", "c"}));
    EXPECT_EQ(s.FindObjectOfType<Quiet>(true), nullptr);
    c.AddComponent<Quiet>();
    EXPECT_NE(s.FindObjectOfType<Quiet>(), nullptr);
}

}  // namespace

// Scene services: what lives as long as a scene, made for each scene before its entities and gone after
// its components, with its hooks in installation order.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "CoreTestSupport.h"

using namespace th;
using namespace th::test;

namespace {

// Notes when it is made (and how many entities its scene had then), its hooks, and when it ends.
class Tracker : public SceneService {
public:
    explicit Tracker(Scene& scene) {
        Journal().push_back("tracker.made with " + std::to_string(scene.entities().size()) + " entities");
    }
    ~Tracker() override { Journal().push_back("tracker.end"); }
    void FixedStep(float) override { Journal().push_back("tracker.fixed"); }
    void BeginFrame() override { Journal().push_back("tracker.begin"); }
    void EndFrame() override { Journal().push_back("tracker.endframe"); }
    void OnComponentDestroyed(Component& c) override { Journal().push_back("tracker.gone " + c.TypeName()); }
};
class Other : public SceneService {
public:
    explicit Other(Scene&) {}
    void BeginFrame() override { Journal().push_back("other.begin"); }
};

using SceneServiceRegistryTest = CoreTest;

TEST_F(SceneServiceRegistryTest, EverySceneGetsItsOwnBeforeItsEntitiesAndLosesThemAfterItsComponents) {
    engine.sceneServices().Install<Tracker>();
    engine.sceneServices().Install<Other>();
    engine.sceneServices().Install<Tracker>();  // once only
    EXPECT_EQ(engine.sceneServices().size(), 2u);
    Scene& first = Load("probe.json");
    ASSERT_NE(first.FindService<Tracker>(), nullptr);
    EXPECT_EQ(&first.Service<Other>(), first.FindService<Other>());
    EXPECT_EQ(Take(), (std::vector<std::string>{"tracker.made with 0 entities", "a.Awake", "a.OnEnable"}));
    Frames(1);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"a.Start", "a.FixedUpdate", "tracker.fixed", "tracker.begin",
                                        "other.begin", "a.Update", "a.LateUpdate", "tracker.endframe"}));
    Load("probe.json");
    // One scene made for the load (no second copy to validate it), the old one's component ending while
    // its services are still there.
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"tracker.made with 0 entities", "a.OnDisable", "a.OnDestroy",
                                        "tracker.gone Probe", "tracker.end", "a.Awake", "a.OnEnable"}));
}

TEST_F(SceneServiceRegistryTest, AServiceThatWasNotInstalledIsNamed) {
    Scene& s = Load("probe.json");
    EXPECT_EQ(s.FindService<Tracker>(), nullptr);
    try {
        s.Service<Tracker>();
        FAIL() << "found a service that was never installed";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("Tracker"), std::string::npos) << e.what();
    }
}

}  // namespace

// Engine systems: what lives as long as the engine, found by type, with its hooks in installation order.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CoreTestSupport.h"

using namespace th;
using namespace th::test;

namespace {

// Writes each hook to the shared journal under the given name, destructor included. The subclasses
// give each name its own type, as the registry keeps one system per exact type.
class NamedSystem : public EngineSystem {
public:
    explicit NamedSystem(std::string name) : name_(std::move(name)) {}
    ~NamedSystem() override { Journal().push_back(name_ + ".end"); }
    void OnSceneLoaded(Scene& s) override { Journal().push_back(name_ + ".loaded " + s.name()); }
    void OnSceneUnloading(Scene& s) override { Journal().push_back(name_ + ".unloading " + s.name()); }
    void BeginFrame(Scene&) override { Journal().push_back(name_ + ".begin"); }
    void Render(Scene&) override { Journal().push_back(name_ + ".render"); }
    void OnQuit() override { Journal().push_back(name_ + ".quit"); }

private:
    std::string name_;
};
class First : public NamedSystem {
public:
    First() : NamedSystem("first") {}
};
class Second : public NamedSystem {
public:
    Second() : NamedSystem("second") {}
};
// Leaves no journal entries, so it can sit between the named systems without changing the expected
// lists.
class Data : public EngineSystem {
public:
    int value = 0;
};

using SystemRegistryTest = CoreTest;

TEST_F(SystemRegistryTest, SystemsAreFoundByTheirExactTypeAndMissingOnesAreNamed) {
    EXPECT_EQ(engine.systems().Find<Data>(), nullptr);
    try {
        // Get must throw here, whereas Find just above reports the same absence with a null
        // pointer.
        engine.systems().Get<Data>();
        FAIL() << "found a system that was never installed";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("(anonymous namespace)::Data"), std::string::npos) << e.what();
    }
    // The returned reference has the installed type, so value can be set although the registry now
    // owns the object.
    engine.systems().Install(std::make_unique<Data>()).value = 3;
    EXPECT_EQ(engine.systems().Get<Data>().value, 3);
    // A base class is not the installed type.
    EXPECT_EQ(engine.systems().Find<EngineSystem>(), nullptr);
}

TEST_F(SystemRegistryTest, InstallingATypeAgainReplacesItInItsPlace) {
    {
        // A separate engine from the fixture's, because its shutdown has to happen inside the test
        // for the journal to be compared afterwards.
        Engine e(Config());
        e.systems().Install(std::make_unique<First>());
        e.systems().Install(std::make_unique<Data>()).value = 1;
        e.systems().Install(std::make_unique<Second>());
        // Replaces the Data installed two lines earlier and adds no entry, so the size stays at
        // three and value reads 2.
        e.systems().Install(std::make_unique<Data>()).value = 2;
        EXPECT_EQ(e.systems().size(), 3u);
        EXPECT_EQ(e.systems().Get<Data>().value, 2);
        // Empties the journal just before the engine ends, so the comparison below sees only
        // shutdown entries.
        Take();
    }
    // Shut down: quit in installation order, then the systems end, the last installed first.
    EXPECT_EQ(Take(), (std::vector<std::string>{"first.quit", "second.quit", "second.end", "first.end"}));
}

TEST_F(SystemRegistryTest, HooksRunInInstallationOrderAtTheirPointsOfTheFrame) {
    // Installed before any scene exists, so both systems hear of the first load.
    engine.systems().Install(std::make_unique<First>());
    engine.systems().Install(std::make_unique<Second>());
    Frames(1);  // no scene: no frame hooks
    EXPECT_TRUE(Take().empty());
    Load("probe.json");
    Frames(1);
    // Loading the same file again still replaces the scene, which brings out the unloading hooks
    // and the end of the old component.
    Load("probe.json");
    // Systems are told of a scene only after its components have had Awake and OnEnable. Within a
    // frame, BeginFrame comes before the components' Start and Render after their LateUpdate. On
    // the second load, the unloading hooks come before the old component's OnDisable, and the old
    // component is destroyed before the new one wakes.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake",
                                                "a.OnEnable",
                                                "first.loaded probe",
                                                "second.loaded probe",  //
                                                "first.begin",
                                                "second.begin",
                                                "a.Start",
                                                "a.FixedUpdate",
                                                "a.Update",
                                                "a.LateUpdate",
                                                "first.render",
                                                "second.render",  //
                                                "first.unloading probe",
                                                "second.unloading probe",
                                                "a.OnDisable",
                                                "a.OnDestroy",
                                                "a.Awake",
                                                "a.OnEnable",
                                                "first.loaded probe",
                                                "second.loaded probe"}));
}

}  // namespace

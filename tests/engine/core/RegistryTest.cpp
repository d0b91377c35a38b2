// The two ways to plug into the engine: engine systems (as long as the engine) and scene services (as
// long as a scene), with their hooks in installation order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace th;

namespace {

// One journal shared by the systems, services and components below. It is global because
// destructors write to it too, after a test can no longer reach the object.
std::vector<std::string> gHooks;

// Writes every hook to the journal under its own name. Systems are kept by exact type, so two of
// them in one engine need the separate types First and Second; two plain NamedSystem objects would
// replace each other.
class NamedSystem : public EngineSystem {
public:
    explicit NamedSystem(std::string name) : name_(std::move(name)) {}
    ~NamedSystem() override { gHooks.push_back(name_ + ".end"); }
    void OnSceneLoaded(Scene& s) override { gHooks.push_back(name_ + ".loaded " + s.name()); }
    void OnSceneUnloading(Scene& s) override { gHooks.push_back(name_ + ".unloading " + s.name()); }
    void BeginFrame(Scene&) override { gHooks.push_back(name_ + ".begin"); }
    void Render(Scene&) override { gHooks.push_back(name_ + ".render"); }
    void OnQuit() override { gHooks.push_back(name_ + ".quit"); }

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
// Writes nothing to the journal; value tells which installed instance a lookup returned.
class Data : public EngineSystem {
public:
    int value = 0;
};

// Notes when it is made and when it ends, and which components it was told about.
class Tracker : public SceneService {
public:
    // Counting the entities here shows whether the service is made before the scene is filled.
    explicit Tracker(Scene& scene) : scene_(scene) {
        gHooks.push_back("tracker.made with " + std::to_string(scene.entities().size()) + " entities");
    }
    ~Tracker() override { gHooks.push_back("tracker.end"); }
    void FixedStep(float) override { gHooks.push_back("tracker.fixed"); }
    void BeginFrame() override { gHooks.push_back("tracker.begin"); }
    void EndFrame() override { gHooks.push_back("tracker.endframe"); }
    void OnComponentDestroyed(Component& c) override { gHooks.push_back("tracker.gone " + c.TypeName()); }

private:
    Scene& scene_;
};
// Overrides a single hook, so its one entry shows its order relative to Tracker without adding
// others.
class Other : public SceneService {
public:
    explicit Other(Scene&) {}
    void BeginFrame() override { gHooks.push_back("other.begin"); }
};

class Marker : public Component {
public:
    void OnDestroy() override { gHooks.push_back("marker.destroyed"); }
    // Has to run on each engine before one.json is loaded, since that file names the type.
    static void Register(TypeRegistry& t) { t.Register<Marker>("Marker"); }
};

class RegistryTest : public testing::Test {
protected:
    RegistryTest() {
        // The process id keeps test processes running at the same time from sharing, and deleting,
        // one directory.
        dir_ = std::filesystem::temp_directory_path() / ("th_registry_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it. The file name without its extension becomes the scene name seen in the
        // journal, such as "first.loaded one".
        std::ofstream(dir_ / "one.json")
            << R"({"entities": [{"name": "M", "components": [{"type": "Marker"}]}]})";
        std::ofstream(dir_ / "two.json") << R"({"entities": []})";
        gHooks.clear();
    }
    ~RegistryTest() override { std::filesystem::remove_all(dir_); }
    static EngineConfig Quiet() {
        EngineConfig c;
        c.echoLog = false;
        return c;
    }
    std::filesystem::path dir_;
};

TEST_F(RegistryTest, SystemsAreFoundByTheirExactTypeAndMissingOnesAreNamed) {
    Engine engine(Quiet());
    EXPECT_EQ(engine.systems().Find<Data>(), nullptr);
    try {
        // Find answers null for a missing system, while Get throws std::logic_error with the full
        // type name, namespace included.
        engine.systems().Get<Data>();
        FAIL() << "found a system that was never installed";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("(anonymous namespace)::Data"), std::string::npos) << e.what();
    }
    // Install takes ownership and returns a reference to the system as its own type, so it can
    // still be set up after the move.
    engine.systems().Install(std::make_unique<Data>()).value = 3;
    EXPECT_EQ(engine.systems().Get<Data>().value, 3);
    // A base class is not the installed type.
    EXPECT_EQ(engine.systems().Find<EngineSystem>(), nullptr);
}

TEST_F(RegistryTest, InstallingATypeAgainReplacesItInItsPlace) {
    {
        // The inner scope ends the engine before the journal is compared, so its shutdown entries
        // are there to read.
        Engine engine(Quiet());
        engine.systems().Install(std::make_unique<First>());
        engine.systems().Install(std::make_unique<Data>()).value = 1;
        engine.systems().Install(std::make_unique<Second>());
        // The second Data takes over the entry of the first: four installs leave three systems,
        // and Get returns the one with value 2.
        engine.systems().Install(std::make_unique<Data>()).value = 2;
        EXPECT_EQ(engine.systems().size(), 3u);
        EXPECT_EQ(engine.systems().Get<Data>().value, 2);
        // Drops whatever was written while the engine was running, leaving only the shutdown.
        gHooks.clear();
    }
    // Shut down: quit in installation order, then the systems end the last installed first.
    EXPECT_EQ(gHooks, (std::vector<std::string>{"first.quit", "second.quit", "second.end", "first.end"}));
}

TEST_F(RegistryTest, SystemHooksRunInInstallationOrderAtTheirPointsOfTheFrame) {
    Engine engine(Quiet());
    Marker::Register(engine.types());
    engine.systems().Install(std::make_unique<First>());
    engine.systems().Install(std::make_unique<Second>());
    engine.Frame(1.0f / 60);  // no scene: no frame hooks
    EXPECT_TRUE(gHooks.empty());
    engine.LoadSceneFileNow(dir_ / "one.json", 1);
    engine.Frame(1.0f / 60);
    // Loading the second scene replaces the first. The systems hear of the unloading while the old
    // components still exist, then the marker is destroyed, and only then is the new scene
    // announced.
    engine.LoadSceneFileNow(dir_ / "two.json", 2);
    EXPECT_EQ(gHooks, (std::vector<std::string>{
                          "first.loaded one", "second.loaded one", "first.begin", "second.begin",
                          "first.render", "second.render", "first.unloading one", "second.unloading one",
                          "marker.destroyed", "first.loaded two", "second.loaded two"}));
}

TEST_F(RegistryTest, EverySceneGetsItsOwnServicesBeforeItsEntitiesAndLosesThemAfterItsComponents) {
    Engine engine(Quiet());
    Marker::Register(engine.types());
    // Only the type is given here, because the registry makes a new instance for each scene and
    // passes that scene to the constructor.
    engine.sceneServices().Install<Tracker>();
    engine.sceneServices().Install<Other>();
    engine.sceneServices().Install<Tracker>();  // once only
    EXPECT_EQ(engine.sceneServices().size(), 2u);
    engine.LoadSceneFileNow(dir_ / "one.json", 1);
    ASSERT_NE(engine.scene()->FindService<Tracker>(), nullptr);
    EXPECT_EQ(&engine.scene()->Service<Other>(), engine.scene()->FindService<Other>());
    // The whole journal is this one entry: Tracker was made while the scene was still empty.
    EXPECT_EQ(gHooks, std::vector<std::string>{"tracker.made with 0 entities"});
    gHooks.clear();
    // This frame runs one fixed step, which comes before the BeginFrame hooks; those follow
    // installation order, Tracker before Other.
    engine.Frame(1.0f / 60);
    EXPECT_EQ(gHooks, (std::vector<std::string>{"tracker.fixed", "tracker.begin", "other.begin",
                                                "tracker.endframe"}));
    gHooks.clear();
    engine.LoadSceneFileNow(dir_ / "two.json", 2);
    // The old scene's component ends while its services are still there; the new scene's services
    // were made for it.
    ASSERT_GE(gHooks.size(), 3u);
    // Index of the first entry equal to s, or the size of the list if there is none.
    auto at = [&](const std::string& s) {
        return std::find(gHooks.begin(), gHooks.end(), s) - gHooks.begin();
    };
    EXPECT_LT(at("marker.destroyed"), at("tracker.gone Marker"));
    EXPECT_LT(at("tracker.gone Marker"), at("tracker.end"));
    // The journal was cleared before this load, so a count of one means that the load made just
    // one new set of services.
    EXPECT_EQ(std::count(gHooks.begin(), gHooks.end(), "tracker.made with 0 entities"), 1);
}

TEST_F(RegistryTest, AServiceThatWasNotInstalledIsNamed) {
    Engine engine(Quiet());
    engine.LoadSceneFileNow(dir_ / "two.json", 1);
    EXPECT_EQ(engine.scene()->FindService<Tracker>(), nullptr);
    // FindService answers null for a missing service, while Service throws and names the type.
    try {
        engine.scene()->Service<Tracker>();
        FAIL() << "found a service that was never installed";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("Tracker"), std::string::npos) << e.what();
    }
}

}  // namespace

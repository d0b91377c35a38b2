/*
 * Boots an engine for the vehicle tests on a filtered copy of the game's assets. The first Rig
 * makes VehicleAssets build that copy, and later ones in the same process reuse it. A probe engine
 * set up by InstallVehicle supplies the type registry that decides which components are kept, and
 * each Rig's own engine gets the same setup before it loads a scene.
 */
#include "VehicleTestSupport.h"

#include <fstream>
#include <set>
#include <stdexcept>

#include <unistd.h>

#include "engine/core/SceneLibrary.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiTypes.h"
#include "engine/vehicle/VehicleTypes.h"

namespace th::test {

namespace {

// Drops, through the whole entity tree, every component whose type `types` does not know.
void KeepKnownComponents(Json& entity, const TypeRegistry& types, std::set<std::string>& dropped) {
    if (!entity.is_object()) return;
    if (entity.contains("components") && entity["components"].is_array()) {
        Json kept = Json::array();
        // Kept components are moved out, which leaves husks in the old array until it is replaced
        // below.
        for (Json& c : entity["components"]) {
            std::string type = c.value("type", std::string());
            if (types.Find(type))
                kept.push_back(std::move(c));
            else
                dropped.insert(type);
        }
        entity["components"] = std::move(kept);
    }
    if (entity.contains("children") && entity["children"].is_array())
        for (Json& child : entity["children"]) KeepKnownComponents(child, types, dropped);
}

// A template holds one root under "entity", a scene a list under "entities"; either is filtered
// down through its children.
void CopyKnown(const std::filesystem::path& from, const std::filesystem::path& to, const TypeRegistry& types,
               std::set<std::string>& dropped) {
    Json j = ReadJsonFile(from);
    if (j.contains("entity")) KeepKnownComponents(j["entity"], types, dropped);
    if (j.contains("entities"))
        for (Json& e : j["entities"]) KeepKnownComponents(e, types, dropped);
    std::ofstream(to) << j.dump(1);
}

// Removed when the test program ends.
struct TemporaryFolder {
    std::filesystem::path path;
    ~TemporaryFolder() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor. The
        // terrain link is removed as a link, so the real terrain folder stays.
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

void InstallVehicle(Engine& e) {
    RegisterPhysicsTypes(e.types());
    RegisterUiTypes(e.types());
    RegisterVehicleTypes(e.types());
    e.sceneServices().Install<PhysicsWorld>();
    e.sceneServices().Install<UiEventSystem>();
    e.systems().Install(std::make_unique<PrefStore>(std::filesystem::path(), e.log()));
}

const std::filesystem::path& VehicleAssets() {
    // If the lambda throws, the static stays uninitialised and the next call builds the folder
    // again.
    static const TemporaryFolder dir{[] {
        EngineConfig c;
        c.echoLog = false;
        Engine probe(c);
        InstallVehicle(probe);
        const std::filesystem::path assets = TIMBERHAUL_ASSET_DIR;
        // The process id keeps test programs running side by side out of each other's folder.
        auto out = std::filesystem::temp_directory_path() / ("th_vehicle_assets_" + std::to_string(getpid()));
        // Leftovers under a reused id must go first, since creating the terrain link fails where
        // one exists.
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out / "templates");
        std::filesystem::create_directories(out / "scenes");
        std::filesystem::create_directory_symlink(assets / "terrain", out / "terrain");
        std::set<std::string> dropped;
        for (const auto& t : std::filesystem::directory_iterator(assets / "templates"))
            if (t.path().extension() == ".json")
                CopyKnown(t.path(), out / "templates" / t.path().filename(), probe.types(), dropped);
        CopyKnown(assets / "scenes" / "physics_test.json", out / "scenes" / "physics_test.json",
                  probe.types(), dropped);
        // What goes must be the game's or the renderer's, never the vehicle package's own.
        for (const char* own : {"VehicleController", "TrailerController", "VehicleWheel", "CargoBed",
                                "CouplingJoint", "Rigidbody", "BoxCollider", "CylinderCollider"})
            if (dropped.count(own)) throw std::logic_error(std::string("the vehicle assets lost ") + own);
        return out;
    }()};
    return dir.path;
}

Rig::Rig(const std::string& scene, std::function<void(Engine&)> beforeLoad) {
    EngineConfig c;
    c.assetDir = VehicleAssets();
    c.echoLog = false;
    engine = std::make_unique<Engine>(c);
    InstallVehicle(*engine);
    // Types registered here are known before the scene naming them loads. The copied assets were
    // filtered without them, so only the tests' own scenes can use them.
    if (beforeLoad) beforeLoad(*engine);
    // "assets:physics_test.json" loses its 7-character prefix and is read from the copy's scenes;
    // "ground.json" comes from the test data.
    std::filesystem::path file =
        scene.rfind("assets:", 0) == 0
            ? c.assetDir / "scenes" / scene.substr(7)
            : std::filesystem::path(TIMBERHAUL_TEST_ROOT) / "engine/vehicle/data/scenes" / scene;
    engine->LoadSceneFileNow(file, 1);
}

}  // namespace th::test

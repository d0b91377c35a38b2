#pragma once
// Shared by the vehicle tests: an engine with the vehicle package and what it stands on (physics, widgets,
// the store), the game's real truck templates without the game's and the renderer's components, a test
// scene, and the truck driven through the engine's input axes as the player, the keyboard and the
// scenario runner do.

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/CouplingJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/CargoBed.h"
#include "engine/vehicle/VehicleController.h"

namespace th::test {

// What the app plugs in for the vehicle package: the physics, widget and vehicle types, the physics world
// and the pointer dispatcher in every scene, and an in-memory store (the touch steering reads its mode
// there). No steering-mode table: a test that wants one installs it.
void InstallVehicle(Engine& engine);

// An asset folder made once per test program: assets/templates and assets/scenes/physics_test.json with
// every component of a type InstallVehicle does not register left out (the game's camera, lights and
// logs, the renderer's meshes), and assets/terrain. So the tests drive the game's tuned trucks without
// linking the game.
const std::filesystem::path& VehicleAssets();

class Rig {
public:
    // `scene` from tests/engine/vehicle/data/scenes, or "assets:physics_test.json" for the asset scene.
    // `beforeLoad` runs once the engine is set up, before the scene loads.
    explicit Rig(const std::string& scene, std::function<void(Engine&)> beforeLoad = {});
    Scene& scene() { return *engine->scene(); }
    Entity& truck() { return *scene().FindWithTag("Vehicle"); }
    Entity& trailer() { return *scene().FindWithTag("Vagon"); }
    Rigidbody& truckBody() { return *truck().GetComponent<Rigidbody>(); }
    Rigidbody& trailerBody() { return *trailer().GetComponent<Rigidbody>(); }
    VehicleController& controller() { return *truck().GetComponent<VehicleController>(); }
    CargoBed& bed() { return *trailer().GetComponent<CargoBed>(); }
    CouplingJoint& hitch() { return *trailer().GetComponent<CouplingJoint>(); }
    PhysicsWorld& world() { return scene().Service<PhysicsWorld>(); }

    void Drive(float vertical, float horizontal = 0, bool handbrake = false) {
        engine->input().SetAxis("Vertical", vertical);
        engine->input().SetAxis("Horizontal", horizontal);
        engine->input().SetKey("Space", handbrake);
    }
    void Frames(int n, const std::function<void()>& each = {}) {
        for (int i = 0; i < n; ++i) {
            engine->Frame(1.0f / 60.0f);
            if (each) each();
        }
    }
    void Seconds(float s, const std::function<void()>& each = {}) {
        Frames(static_cast<int>(s * 60 + 0.5f), each);
    }
    // Heading about the world's vertical axis, degrees: 0 along +z, 90 along +x.
    static float Heading(const Entity& e) {
        Vec3 f = e.transform().forward();
        return std::atan2(f.x, f.z) * kRad2Deg;
    }
    // Logs resting inside the trailer's bed box, whose centres are higher than `above` metres (world).
    int LogsOnBed(float above = -1e9f) {
        CargoBed& b = bed();
        int n = 0;
        for (auto& l : b.cargo) {
            if (!l || l->transform().position().y <= above) continue;
            Vec3 local = trailer().transform().InverseTransformPoint(l->transform().position()) - b.bedCenter;
            Vec3 half = b.bedSize * 0.5f;
            if (std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y && std::fabs(local.z) <= half.z)
                ++n;
        }
        return n;
    }

    std::unique_ptr<Engine> engine;
};

}  // namespace th::test

#pragma once
// Shared by the physics tests: an engine on the test data folder and a component that records physics
// events.

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/physics/Rigidbody.h"

namespace th::test {

class Recorder : public Component {
public:
    std::string label = "r";
    std::vector<std::string>* journal = nullptr;
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& o) override { Note(label + " enter " + o.entity().name()); }
    void OnTriggerExit(Collider& o) override { Note(label + " exit " + o.entity().name()); }
    void OnCollisionEnter(const Collision& c) override {
        Note(label + " hit " + c.entity()->name());
        collisions.push_back(c);
    }
    static void Register(TypeRegistry& t) {
        t.Register<Recorder>("Recorder").Field("label", &Recorder::label);
    }

private:
    void Note(const std::string& s);
};

std::vector<std::string>& Journal();

inline void Recorder::Note(const std::string& s) {
    Journal().push_back(s);
}

inline EngineConfig TestConfig(const std::string& assetDir) {
    EngineConfig c;
    c.assetDir = assetDir;
    c.echoLog = false;
    return c;
}

// What the app plugs in for physics: its component types and both worlds in every scene.
inline void InstallPhysics(Engine& e) {
    RegisterPhysicsTypes(e.types());
    e.sceneServices().Install<PhysicsWorld>();
    e.sceneServices().Install<PhysicsWorld2D>();
}

inline void RunFrames(Engine& e, int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) e.Frame(dt);
}

inline void RunSeconds(Engine& e, float seconds, float dt = 1.0f / 60.0f) {
    RunFrames(e, static_cast<int>(seconds / dt + 0.5f), dt);
}

}  // namespace th::test

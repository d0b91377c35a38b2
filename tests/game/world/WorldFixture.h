#pragma once
// The world tests' engine on their own small scenes and templates (tests/game/world/data): real terrains,
// colliders and bodies, the log captured.

#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TreeInstance.h"

namespace th::test {

class WorldTest : public GameTest {
protected:
    WorldTest() = default;

    Terrain& TerrainOf() {
        Terrain* t = scene().FindObjectOfType<Terrain>();
        if (!t) throw std::runtime_error("no terrain in the scene");
        return *t;
    }
    template <class T>
    T& On(const std::string& path) {
        T* c = At(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no component of the asked type on " + path);
        return *c;
    }
    // Entities of the scene whose name is `name`, in creation order.
    std::vector<Entity*> Named(const std::string& name) const {
        std::vector<Entity*> out;
        for (const auto& e : scene().entities())
            if (e->IsAlive() && !e->IsDestroyRequested() && e->name() == name) out.push_back(e.get());
        return out;
    }
    int Warnings(const std::string& needle) const { return CountLogged(needle, LogLevel::Warning); }
    int Errors(const std::string& needle) const { return CountLogged(needle, LogLevel::Error); }
};

}  // namespace th::test

#pragma once
// A game engine on the run tests' own small scenes and templates (tests/game/run/data), with the
// process-wide values reset, the log captured and helpers to read registered state.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"

namespace th::test {

class RunFixture : public testing::Test {
protected:
    RunFixture() {
        EngineConfig c;
        c.assetDir = std::string(TIMBERHAUL_TEST_ROOT) + "/game/run/data";
        c.echoLog = false;
        engine = CreateGameEngine(c);
        engine->types().ResetAllStatics();
    }

    Engine& E() { return *engine; }
    Scene& S() { return *engine->scene(); }
    PrefStore& Prefs() { return PrefStore::Of(*engine); }

    // Loads scene `index` of the test build table (the scene's components wake; no frame runs).
    Scene& Load(int index) {
        engine->LoadSceneNow(index);
        return *engine->scene();
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine->Frame(dt);
    }
    // Whole frames of 1/60 s covering `seconds`.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    Entity& At(const std::string& path) {
        Entity* e = S().Find(path);
        if (!e) throw std::runtime_error("no entity " + path);
        return *e;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = At(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }
    template <class T>
    T& One() {
        T* c = S().FindObjectOfType<T>(true);
        if (!c) throw std::runtime_error("no component of the asked type in the scene");
        return *c;
    }
    // A registered field or internal state of a component, as a dump shows it.
    static Json State(const Component& c, const std::string& field) {
        const FieldInfo* f = c.type().FindField(field);
        if (!f) throw std::runtime_error(c.TypeName() + " has no field " + field);
        return f->get(c);
    }
    Json Static(const std::string& type, const std::string& name) {
        return engine->types().Find(type)->FindStatic(name)->get();
    }
    // True when the log captured a line exactly equal to `text` (lines are consumed).
    bool Logged(const std::string& text) {
        bool found = false;
        for (const auto& l : engine->log().PeekCaptured()) found |= l.text == text;
        return found;
    }
    int LoggedCount(const std::string& text) {
        int n = 0;
        for (const auto& l : engine->log().PeekCaptured()) n += l.text == text;
        return n;
    }

    std::unique_ptr<Engine> engine;
};

}  // namespace th::test

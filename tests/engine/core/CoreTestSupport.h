#pragma once
// Shared by the core tests: a component that records every callback it receives into one journal, and
// an engine on this folder's data (its scenes and templates) with nothing but core plugged in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneLibrary.h"

namespace th::test {

// The callbacks of every Probe, in the order they ran.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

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
    // Probes made since the last reset, woken or not (a scene read twice would make twice as many).
    static int made;

    Probe() { ++made; }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Ping() { Note("Ping@" + std::to_string(engine().time().frameCount)); }
    void Add(int32_t n) { count += n; }

    Routine Countdown(float seconds) {
        Note("routine-begin");
        co_await WaitSeconds(seconds);
        Note("routine-end@" + std::to_string(engine().time().frameCount));
    }
    Routine EveryFrame() {
        for (int i = 0;; ++i) {
            Note("tick" + std::to_string(i));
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

private:
    void Note(const std::string& what) { Journal().push_back(label + "." + what); }
};
inline int32_t Probe::shared = 7;
inline int Probe::made = 0;

// A type with no per-frame callbacks: it must never be put on the per-frame lists.
class Quiet : public Component {
public:
    static void Register(TypeRegistry& t) { t.Register<Quiet>("Quiet"); }
};

class CoreTest : public testing::Test {
protected:
    CoreTest() : engine(Config()) {
        Probe::Register(engine.types());
        Quiet::Register(engine.types());
        Journal().clear();
        Probe::made = 0;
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
    // The journal since the last Take.
    std::vector<std::string> Take() {
        auto j = Journal();
        Journal().clear();
        return j;
    }
    // True when a journal line not yet taken contains `needle`.
    static bool Journaled(const std::string& needle) {
        for (const auto& line : Journal())
            if (line.find(needle) != std::string::npos) return true;
        return false;
    }
    Engine engine;
};

}  // namespace th::test

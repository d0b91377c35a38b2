/*
 * Lets a test see what widgets did by reading plain data afterwards. Bound operations change the
 * recorder's values or append to its notes, pointer callbacks append to the probe's events, and
 * both logs keep arrival order until a test clears them. The fixture owns the engine; load a scene
 * before any lookup, since lookups go through the current one.
 */
#pragma once
// Components and a fixture shared by the widget tests: a Recorder whose operations the bindings call,
// and a DragProbe that records the pointer events its entity receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"

namespace th::test {

class Recorder : public Component {
public:
    int32_t count = 0;
    bool flag = false;
    float ratio = 0;
    int pings = 0;
    std::string name;
    std::vector<std::string> notes;
    Ref<Text> label;
    Ref<Image> bar;
    Ref<Button> button;

    void Note(const std::string& s) { notes.push_back(s); }
    // Leaves no note, unlike SetCount, so only count shows that it ran.
    void Add(int32_t n) { count += n; }
    void SetCount(int32_t n) {
        count = n;
        notes.push_back("count " + std::to_string(n));
    }
    void SetFlag(bool b) {
        flag = b;
        notes.push_back(b ? "flag on" : "flag off");
    }
    void Ping() {
        ++pings;
        notes.push_back("ping");
    }
    void SetRatio(float r) { ratio = r; }
    void SetName(const std::string& s) {
        name = s;
        notes.push_back("name " + s);
    }
    void EndEdit(const std::string& s) { notes.push_back("end " + s); }

    static void Register(TypeRegistry& types);
};

class DragProbe : public Component {
public:
    // Holds copied values, so it stays readable after the callback returns.
    struct Event {
        std::string kind;
        Vec2 delta;
        Vec2 position;
    };
    std::vector<Event> events;

    void OnPointerDown(const PointerEventData& d) override {
        events.push_back({"down", d.delta, d.position});
    }
    void OnPointerUp(const PointerEventData& d) override { events.push_back({"up", d.delta, d.position}); }
    void OnPointerClick(const PointerEventData& d) override {
        events.push_back({"click", d.delta, d.position});
    }
    void OnPointerDrag(const PointerEventData& d) override {
        events.push_back({"drag", d.delta, d.position});
    }
    void OnPointerEndDrag(const PointerEventData& d) override {
        events.push_back({"enddrag", d.delta, d.position});
    }
    std::vector<std::string> Kinds() const;
    std::vector<Event> Drags() const;

    static void Register(TypeRegistry& types);
};

class UiTest : public testing::Test {
protected:
    UiTest();
    // Static because the constructor calls it to initialise the engine member.
    static EngineConfig Config();
    Scene& Load(const std::string& file);
    // Passes the same time step on every call, however long the test really takes.
    void Frame() { engine.Frame(1.0f / 60.0f); }
    // Press and release at one point, then run the frame that delivers them.
    void Click(Vec2 at);
    Entity& E(const std::string& path);
    // Looked up on each call, so it follows a scene reload. The entity must carry a Recorder,
    // because the pointer is dereferenced unchecked.
    Recorder& rec() { return *E("Canvas/GameManager").GetComponent<Recorder>(); }

    Engine engine;
};

}  // namespace th::test

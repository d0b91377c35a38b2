/*
 * Builds the engine the widget tests run against and gives them short ways to drive it. The
 * constructor registers the component types and installs the pointer dispatcher before a scene is
 * loaded, so scene files can name those types. A test then loads a scene, finds entities by path
 * and steps frames by hand.
 */
#include "UiTestSupport.h"

#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiTypes.h"

namespace th::test {

// The string given to Op is the part after the dot in a binding, as in "Recorder.Add".
void Recorder::Register(TypeRegistry& types) {
    types.Register<Recorder>("Recorder")
        .Field("label", &Recorder::label)
        .Field("bar", &Recorder::bar)
        .Field("button", &Recorder::button)
        .State("count", &Recorder::count)
        .Op("Note", &Recorder::Note)
        .Op("Add", &Recorder::Add)
        .Op("SetCount", &Recorder::SetCount)
        .Op("SetFlag", &Recorder::SetFlag)
        .Op("Ping", &Recorder::Ping)
        .Op("SetRatio", &Recorder::SetRatio)
        .Op("SetName", &Recorder::SetName)
        .Op("EndEdit", &Recorder::EndEdit);
}

std::vector<std::string> DragProbe::Kinds() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.kind);
    return out;
}

// Keeps arrival order but renumbers: for down, drag, drag, up, index 1 is the second drag.
std::vector<DragProbe::Event> DragProbe::Drags() const {
    std::vector<Event> out;
    for (const auto& e : events)
        if (e.kind == "drag") out.push_back(e);
    return out;
}

void DragProbe::Register(TypeRegistry& types) {
    types.Register<DragProbe>("DragProbe");
}

UiTest::UiTest() : engine(Config()) {
    RegisterUiTypes(engine.types());
    engine.sceneServices().Install<UiEventSystem>();
    Recorder::Register(engine.types());
    DragProbe::Register(engine.types());
}

EngineConfig UiTest::Config() {
    EngineConfig c;
    c.assetDir = std::string(TIMBERHAUL_TEST_ROOT) + "/engine/ui/data";
    c.echoLog = false;
    return c;
}

Scene& UiTest::Load(const std::string& file) {
    engine.LoadSceneFileNow(engine.config().assetDir / "scenes" / file, 1);
    return *engine.scene();
}

void UiTest::Click(Vec2 at) {
    engine.input().PointerDown(at);
    engine.input().PointerUp(at);
    Frame();
}

// Throws rather than returning null, so a wrong path shows up in the failure message.
Entity& UiTest::E(const std::string& path) {
    Entity* e = engine.scene()->Find(path);
    if (!e) throw std::runtime_error("no entity " + path);
    return *e;
}

}  // namespace th::test

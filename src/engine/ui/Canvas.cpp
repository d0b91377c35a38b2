#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/UiEventSystem.h"

namespace th {

float Canvas::scaleFactor() const {
    Vec2 screen = engine().input().screenSize();
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float byWidth = std::log2(screen.x / referenceResolution.x);
    float byHeight = std::log2(screen.y / referenceResolution.y);
    return std::exp2(LerpUnclamped(byWidth, byHeight, Clamp01(matchWidthOrHeight)));
}

Rect Canvas::screenRect() const {
    return Rect{{0, 0}, engine().input().screenSize()};
}

std::vector<Canvas*> Canvas::InDrawOrder(const Scene& scene) {
    std::vector<Canvas*> all = scene.FindObjectsOfType<Canvas>();
    std::stable_sort(all.begin(), all.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return all;
}

namespace {
void Walk(Entity& e, bool root, const std::function<void(Entity&)>& visit) {
    if (!e.IsAlive() || !e.activeInHierarchy()) return;
    if (!root && e.GetComponent<Canvas>()) return;
    visit(e);
    // Index, not iterators: a visitor must not be able to invalidate the walk.
    const auto& kids = e.children();
    for (size_t i = 0; i < kids.size(); ++i)
        if (auto c = kids[i].lock()) Walk(*c, false, visit);
}
}  // namespace

void Canvas::ForEachInDrawOrder(const std::function<void(Entity&)>& visit) const {
    Walk(entity(), true, visit);
}

void Canvas::Awake() {
    // Widgets without the pointer dispatcher would never hear a press: an engine that draws canvases
    // must install it, and one that does not is told so here (Service throws naming it).
    scene().Service<UiEventSystem>();
}

void Canvas::Register(TypeRegistry& types) {
    types.Register<Canvas>("Canvas")
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortOrder", &Canvas::sortOrder);
}

}  // namespace th

/*
 * Turns anchors, offsets and pivot into screen rectangles and back into size and position. Nothing
 * is cached: ScreenRect asks for the parent's rectangle, which climbs the ancestors until a canvas
 * or the window ends the chain. The setters only rewrite the two offsets, so later calls see the
 * change.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"

namespace th {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
}  // namespace

Canvas* RectTransform::canvas() const {
    return entity().GetComponentInParent<Canvas>();
}

float RectTransform::scale() const {
    Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

Rect RectTransform::ParentScreenRect() const {
    for (Entity* p = entity().parent(); p; p = p->parent()) {
        // The canvas is tested first, as an entity with both components counts as the whole
        // canvas.
        if (auto* c = p->GetComponent<Canvas>()) return c->screenRect();
        if (auto* rt = p->GetComponent<RectTransform>()) return rt->ScreenRect();
    }
    return Rect{{0, 0}, engine().input().screenSize()};
}

Rect RectTransform::ScreenRect() const {
    if (auto* c = entity().GetComponent<Canvas>()) return c->screenRect();
    Rect parent = ParentScreenRect();
    float s = scale();
    Vec2 size = parent.size();
    Rect r;
    // With a parent from (0, 0) to (800, 600), the default anchors and offsets and scale 2, x runs
    // from 400 - 100 = 300 to 500.
    r.min = parent.min + Mul(size, anchorMin) + offsetMin * s;
    r.max = parent.min + Mul(size, anchorMax) + offsetMax * s;
    return r;
}

Vec2 RectTransform::PivotScreenPosition() const {
    Rect r = ScreenRect();
    return r.min + Mul(r.size(), pivot);
}

Vec2 RectTransform::anchoredPosition() const {
    return offsetMin + Mul(sizeDelta(), pivot);
}

void RectTransform::SetSizeDelta(Vec2 size) {
    // Read before the offsets change, since it derives from them; the pivot point stays put while
    // the size grows around it.
    Vec2 at = anchoredPosition();
    offsetMin = at - Mul(size, pivot);
    offsetMax = offsetMin + size;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    Vec2 size = sizeDelta();
    offsetMin = position - Mul(size, pivot);
    offsetMax = offsetMin + size;
}

void RectTransform::Register(TypeRegistry& types) {
    types.Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("offsetMin", &RectTransform::offsetMin)
        .Field("offsetMax", &RectTransform::offsetMax)
        .Field("pivot", &RectTransform::pivot);
}

}  // namespace th

#pragma once
// Where a widget sits on the screen, relative to its parent's rectangle. The anchors are fractions of the
// parent rectangle (0..1 from its lower-left corner); the offsets are reference pixels (see Canvas) added
// to the anchor points: the lower-left corner is at parent.min + parent.size × anchorMin + offsetMin ×
// scale, the upper-right at parent.min + parent.size × anchorMax + offsetMax × scale. Equal anchors give
// a fixed-size widget pinned to that point; anchors 0 and 1 with zero offsets fill the parent.
//
// The parent rectangle is that of the nearest ancestor with a RectTransform or a Canvas (entities
// without either, such as a manager entity under the canvas, are passed through); a canvas entity's own
// rectangle is always the whole window. Everything is in screen pixels, origin bottom-left, y upward.

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace th {

class Canvas;
class TypeRegistry;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // Reference pixels.
    Vec2 offsetMin{-50, -50};
    Vec2 offsetMax{50, 50};
    // The widget's own reference point (0..1 inside its rectangle): what anchoredPosition places, and
    // what a drawn rotation turns about.
    Vec2 pivot{0.5f, 0.5f};

    Rect ScreenRect() const;
    Rect ParentScreenRect() const;
    bool Contains(Vec2 screenPos) const { return ScreenRect().Contains(screenPos); }
    Vec2 PivotScreenPosition() const;
    // The nearest canvas above (or on) this entity, or nullptr.
    Canvas* canvas() const;
    // Screen pixels per reference pixel (1 without a canvas).
    float scale() const;

    // The same layout as size and position, in reference pixels: the size beyond the anchors' span, and
    // the pivot's place relative to the anchors' pivot-weighted point.
    Vec2 sizeDelta() const { return offsetMax - offsetMin; }
    Vec2 anchoredPosition() const;
    void SetSizeDelta(Vec2 size);
    void SetAnchoredPosition(Vec2 position);

    static void Register(TypeRegistry& types);
};

}  // namespace th

#pragma once
// What a pointer event tells the component that receives it (Component::OnPointerDown/Up/Click/Drag/
// EndDrag). Positions and movements are screen pixels: origin bottom-left, x to the right, y upward.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace th {

class Entity;

struct PointerEventData {
    // Where the pointer is now.
    Vec2 position;
    // Movement since the previous drag event of this press (the first drag event: since the press), so
    // that the deltas of one drag add up to the whole movement.
    Vec2 delta;
    // Where the press began.
    Vec2 pressPosition;
    // 0 primary (left button, touch), 1 secondary, 2 middle.
    int button = 0;
    // The entity that took the press: a widget, or the world entity the picker found.
    Ref<Entity> pressed;
    // True once the press has moved far enough to count as a drag (a drag never ends in a click).
    bool dragging = false;
    // True when the press went to the world (no widget under the pointer).
    bool onWorld = false;
};

}  // namespace th

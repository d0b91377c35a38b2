#pragma once
// An axis-aligned rectangle in screen pixels: origin at the bottom-left of the window, y upward.

#include "engine/core/Math.h"

namespace th {

struct Rect {
    Vec2 min;
    Vec2 max;

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    // The lower and left edges belong to the rectangle, the upper and right ones to its neighbours, so that
    // two widgets laid edge to edge never both claim a point.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    bool operator==(const Rect& o) const { return min == o.min && max == o.max; }
};

}  // namespace th

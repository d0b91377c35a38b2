#pragma once
// Private to src/engine/physics: sizes of round shapes along one of the entity's axes.

#include <algorithm>

#include "engine/core/Math.h"

namespace th {

struct AxisSize {
    float radius;
    float length;
};

// `direction` 0, 1 or 2 (anything else counts as 1, the y axis).
inline int ClampAxis(int direction) {
    return direction >= 0 && direction <= 2 ? direction : 1;
}

inline AxisSize ScaledAxisSize(float radius, float length, int direction, const Vec3& s) {
    const float a[3] = {s.x, s.y, s.z};
    int d = ClampAxis(direction);
    float across = std::max(a[(d + 1) % 3], a[(d + 2) % 3]);
    return {std::max(0.005f, radius * across), std::max(0.01f, length * a[d])};
}

}  // namespace th

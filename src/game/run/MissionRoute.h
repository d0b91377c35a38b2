#pragma once
// The way through a mission, from the spawn point to the middle of the delivery zone: the line the
// road is laid along and the one the autopilot follows. It does nothing by itself during a run.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class MissionRoute : public Component {
public:
    // World positions in driving order; the last one lies inside the delivery zone, far enough in that
    // the truck's "park" collider enters the zone before the truck gets there.
    std::vector<Vec3> points;
    // Metres per second the autopilot keeps on straight stretches; it slows down for bends by itself.
    float cruiseSpeed = 12;

    // Length of the whole route in metres (ground plane).
    float Length() const;

    static void Register(TypeRegistry& types);
};

}  // namespace th

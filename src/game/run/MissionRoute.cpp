/*
 * Measures the route by adding up the distances between neighbouring points.
 */
#include "game/run/MissionRoute.h"

#include <cmath>

namespace th {

float MissionRoute::Length() const {
    float total = 0;
    // Starting at 1 gives 0 for an empty or one-point route. In x and z, (0, 0) to (3, 4) to (3,
    // 10) adds 5 and 6, whatever the heights.
    for (size_t i = 1; i < points.size(); ++i) {
        float dx = points[i].x - points[i - 1].x, dz = points[i].z - points[i - 1].z;
        total += std::sqrt(dx * dx + dz * dz);
    }
    return total;
}

void MissionRoute::Register(TypeRegistry& types) {
    types
        .Register<MissionRoute>("MissionRoute")
        // The autopilot drives the scene's one route.
        .SingleInScene()
        .Field("points", &MissionRoute::points)
        .Field("cruiseSpeed", &MissionRoute::cruiseSpeed);
}

}  // namespace th

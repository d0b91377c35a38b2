#pragma once
// Shows the player the way on the run screen: a marker over the delivery zone, where the main lens draws
// it, with the distance still to drive. When the zone is out of the picture the marker waits at the edge
// of the screen on the zone's side, its arrow pointing the way. The distance is measured along the
// mission's route when the scene has one, else straight.
//
// Sits on a HUD widget directly under the canvas; its RectTransform is moved every frame.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Text;
class MissionRoute;

class DeliveryMarker : public Component {
public:
    // The delivery zone (its entity's position is the middle of the zone).
    Ref<Entity> Zone;
    Ref<Text> DistanceText;
    // "▼" over the zone; "◀", "▶", "▲" at the screen's edges.
    Ref<Text> ArrowText;
    // Metres above the zone's middle that the marker points at.
    float Lift = 5;
    // Reference pixels kept free at each edge of the screen, so that a marker waiting at an edge stays clear
    // of the HUD's gauges and buttons there.
    float MarginLeft = 70;
    float MarginRight = 70;
    float MarginBottom = 70;
    float MarginTop = 70;

    void LateUpdate() override;

    // "430 m", "1.2 km".
    static std::string FormatDistance(float metres);
    // Metres along the route from the point closest to `at` to its end; `progress` carries the segment
    // reached so far between calls (-1: not yet known), so that a route passing near itself does not send
    // the count back.
    static float RemainingAlong(const MissionRoute& route, const Vec3& at, int& progress);

    static void Register(TypeRegistry& types);

private:
    int progress_ = -1;
};

}  // namespace th

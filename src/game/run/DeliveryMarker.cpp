/*
 * Places a HUD marker each frame from the lens's projection of the delivery zone and writes the
 * remaining distance beside it. LateUpdate first works out the distance, along the route or
 * straight, then projects the target, keeps the point inside the margins and picks the arrow. The
 * projection and the limits are in screen pixels; only the last step converts to the canvas's own
 * units. The route segment reached is kept from frame to frame in progress_.
 */
#include "game/run/DeliveryMarker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Lens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/run/MissionRoute.h"
#include "game/state/Keys.h"

namespace th {

namespace {

// Drops the height, so slopes and the marker's Lift add nothing to a distance.
Vec3 Flat(const Vec3& v) {
    return {v.x, 0, v.z};
}

}  // namespace

std::string DeliveryMarker::FormatDistance(float metres) {
    if (!std::isfinite(metres) || metres < 0) metres = 0;
    char buf[32];
    // The switch is at 995 because rounding to tens would turn it into "1000 m"; 994 still reads
    // "990 m", while 995 reads "1.0 km".
    if (metres >= 995)
        std::snprintf(buf, sizeof buf, "%.1f km", double(metres) / 1000.0);
    else
        std::snprintf(buf, sizeof buf, "%d m", int(std::lround(metres / 10)) * 10);
    return buf;
}

float DeliveryMarker::RemainingAlong(const MissionRoute& route, const Vec3& at, int& progress) {
    const auto& p = route.points;
    if (p.size() < 2) return p.empty() ? 0 : Vec3::Distance(Flat(at), Flat(p.front()));
    const int last = int(p.size()) - 2;
    // Once progress is known, only nearby segments are searched: progress 5 on a long route looks
    // at 3 to 13. A negative value searches the whole route.
    int from = progress < 0 ? 0 : std::max(0, progress - 2);
    int to = progress < 0 ? last : std::min(last, progress + 8);
    int best = from;
    float bestT = 0, bestD = 1e30f;
    for (int i = from; i <= to; ++i) {
        Vec3 a = Flat(p[size_t(i)]), b = Flat(p[size_t(i) + 1]), q = Flat(at);
        float len2 = (b - a).SqrMagnitude();
        // Position of the closest point on the segment, 0 at its start and 1 at its end; a segment
        // of almost no length uses its start, which avoids dividing by zero.
        float t = len2 > 1e-6f ? Clamp01(Vec3::Dot(q - a, b - a) / len2) : 0;
        float d = (a + (b - a) * t - q).SqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = i;
            bestT = t;
        }
    }
    progress = best;
    // With points at 0, 100 and 200 m on a line and the truck at 30, bestT is 0.3, so 70 m remain
    // here and the loop adds 100.
    float left = Vec3::Distance(Flat(p[size_t(best)]), Flat(p[size_t(best) + 1])) * (1 - bestT);
    for (size_t k = size_t(best) + 1; k + 1 < p.size(); ++k)
        left += Vec3::Distance(Flat(p[k]), Flat(p[k + 1]));
    return left;
}

void DeliveryMarker::LateUpdate() {
    auto* rect = entity().GetComponent<RectTransform>();
    const Lens* lens = Lens::Main(scene());
    Entity* truck = scene().FindWithTag(tags::kVehicle);
    if (!rect || !lens || !Zone) return;

    Vec3 target = Zone->transform().position() + Vec3{0, Lift, 0};
    if (Text* t = DistanceText.Get()) {
        float metres = 0;
        if (truck) {
            const auto* route = scene().FindObjectOfType<MissionRoute>();
            Vec3 at = truck->transform().position();
            metres = route ? RemainingAlong(*route, at, progress_) : Vec3::Distance(Flat(at), Flat(target));
        }
        t->text = FormatDistance(metres);
    }

    Vec2 screen = engine().input().screenSize();
    bool ahead = true;
    Vec2 p = lens->WorldToScreen(target, screen, ahead);
    float scale = std::max(rect->scale(), 1e-3f);
    // The marker's box (its pivot is the arrow's tip at the bottom middle) stays whole on the screen.
    Vec2 size = rect->sizeDelta() * scale;
    // For a scale of 2, a width of 60 and margins of 70 on a 1920-pixel screen, x runs from 200 to
    // 1720.
    float x0 = MarginLeft * scale + size.x / 2, x1 = screen.x - MarginRight * scale - size.x / 2;
    float y0 = MarginBottom * scale, y1 = screen.y - MarginTop * scale - size.y;
    // If the margins leave no room, both limits meet in the middle, since std::clamp needs its
    // lower limit not above the upper.
    if (x1 < x0) x0 = x1 = (x0 + x1) / 2;
    if (y1 < y0) y0 = y1 = (y0 + y1) / 2;
    const char* arrow = "\u25BC";
    if (!ahead) {
        // Behind the lens: wait at the side the zone lies on.
        bool left = p.x < screen.x / 2;
        p.x = left ? x0 : x1;
        p.y = std::clamp(p.y, y0, y1);
        arrow = left ? "\u25C0" : "\u25B6";
    } else if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) {
        // Off the picture: the arrow points the way from the middle of the screen.
        Vec2 d = p - screen * 0.5f;
        // Compares the offsets as shares of the screen's width and height, without dividing. At
        // 1920 by 1080, an offset of (800, 600) gives 864000 against 1152000, so the arrow points
        // up.
        if (std::fabs(d.x) * screen.y > std::fabs(d.y) * screen.x)
            arrow = d.x < 0 ? "\u25C0" : "\u25B6";
        else
            arrow = d.y < 0 ? "\u25BC" : "\u25B2";
        p.x = std::clamp(p.x, x0, x1);
        p.y = std::clamp(p.y, y0, y1);
    }
    if (Text* t = ArrowText.Get()) t->text = arrow;
    // Anchored to the parent's bottom left corner, so the screen point divided by the scale serves
    // directly as the offset.
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->SetAnchoredPosition({p.x / scale, p.y / scale});
}

void DeliveryMarker::Register(TypeRegistry& types) {
    types.Register<DeliveryMarker>("DeliveryMarker")
        .Field("Zone", &DeliveryMarker::Zone)
        .Field("DistanceText", &DeliveryMarker::DistanceText)
        .Field("ArrowText", &DeliveryMarker::ArrowText)
        .Field("Lift", &DeliveryMarker::Lift)
        .Field("MarginLeft", &DeliveryMarker::MarginLeft)
        .Field("MarginRight", &DeliveryMarker::MarginRight)
        .Field("MarginBottom", &DeliveryMarker::MarginBottom)
        .Field("MarginTop", &DeliveryMarker::MarginTop);
}

}  // namespace th

/*
 * Writes a cast's hit out as JSON and, on the way back in, accepts only null, which clears the
 * hit.
 */
#include "engine/physics/RaycastHit.h"

#include "engine/core/Entity.h"
#include "engine/physics/Collider.h"

namespace th {

Json FieldTraits<RaycastHit>::ToJson(const RaycastHit& h) {
    // Null once the collider is destroyed, so the path is then written as null.
    Entity* e = h.entity();
    return Json{{"point", FieldTraits<Vec3>::ToJson(h.point)},
                {"normal", FieldTraits<Vec3>::ToJson(h.normal)},
                {"distance", FloatToJson(h.distance)},
                {"collider", e ? Json(e->Path()) : Json(nullptr)}};
}

void FieldTraits<RaycastHit>::FromJson(RaycastHit& h, const Json& j, RefResolver&) {
    if (!j.is_null()) throw DataError("a ray hit can only be cleared (null), not set");
    h = RaycastHit{};
}

}  // namespace th

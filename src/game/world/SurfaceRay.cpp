/*
 * Finds the ground with a masked ray and shifts an entity to a set height over it. The layer check
 * is separate and only warns, so callers run it once and may repeat the drop.
 */
#include "game/world/SurfaceRay.h"

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace th::surface {

void WarnIfOnGroundLayer(const Component& c, LayerMask groundLayer) {
    int layer = c.entity().layer();
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
    if (layer >= 0 && layer < 32 && (groundLayer & (1u << unsigned(layer))))
        c.LogWarning(c.TypeName() + " on '" + c.entity().Path() + "': the entity is on layer " +
                     LayerName(layer) +
                     ", which is in GroundLayer; the ray might hit the entity instead of the ground");
}

bool Drop(Component& c, float pivotOffset, float rayOffset, LayerMask groundLayer, RaycastHit& hit) {
    Transform& t = c.transform();
    Vec3 origin = t.position() + Vec3::Up() * rayOffset;
    RaycastHit found;
    if (!c.scene().Service<PhysicsWorld>().Raycast(origin, Vec3::Down(), found, kInfiniteDistance,
                                                   groundLayer))
        return false;
    hit = found;
    // With rayOffset 100, pivotOffset 1 and a hit after 103, the ground is 3 below, so the entity
    // sinks by 2.
    t.Translate(Vec3(0, -(found.distance - rayOffset - pivotOffset), 0), Space::World);
    return true;
}

}  // namespace th::surface

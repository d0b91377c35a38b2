/*
 * Passes one type registry through the static Register of each 3D and 2D physics component class,
 * leaving what gets registered to the class itself. The list is written out by hand: a new
 * component class takes part once its header is included and its call stands here.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/CouplingJoint.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/TerrainTreeCollider.h"

namespace th {

// The calls run in the order written, all on the caller's registry.
void RegisterPhysicsTypes(TypeRegistry& types) {
    Rigidbody::Register(types);
    BoxCollider::Register(types);
    SphereCollider::Register(types);
    CapsuleCollider::Register(types);
    CylinderCollider::Register(types);
    MeshCollider::Register(types);
    Terrain::Register(types);
    TerrainCollider::Register(types);
    TerrainTreeCollider::Register(types);
    CouplingJoint::Register(types);
    Rigidbody2D::Register(types);
    CircleCollider2D::Register(types);
    BoxCollider2D::Register(types);
}

}  // namespace th

#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CouplingJoint.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainCollider.h"

namespace th {

void RegisterPhysicsTypes(TypeRegistry& types) {
    Rigidbody::Register(types);
    BoxCollider::Register(types);
    SphereCollider::Register(types);
    CapsuleCollider::Register(types);
    CylinderCollider::Register(types);
    MeshCollider::Register(types);
    Terrain::Register(types);
    TerrainCollider::Register(types);
    CouplingJoint::Register(types);
}

}  // namespace th

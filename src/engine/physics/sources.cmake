# Sources of src/engine/physics
list(APPEND ENGINE_SOURCES
  physics/BoxCollider.cpp
  physics/BoxCollider2D.cpp
  physics/CapsuleCollider.cpp
  physics/CircleCollider2D.cpp
  physics/Collider.cpp
  physics/Collider2D.cpp
  physics/ColliderShape.cpp
  physics/CouplingJoint.cpp
  physics/CylinderCollider.cpp
  physics/MeshCollider.cpp
  physics/PhysicsTypes.cpp
  physics/PhysicsShapes.cpp
  physics/PhysicsWorld.cpp
  physics/PhysicsWorld2D.cpp
  physics/PhysicsWorldBodies.cpp
  physics/PhysicsWorldEvents.cpp
  physics/PhysicsWorldQueries.cpp
  physics/PhysicsWorldStep.cpp
  physics/Rigidbody.cpp
  physics/Rigidbody2D.cpp
  physics/SphereCollider.cpp
  physics/Terrain.cpp
  physics/TerrainCollider.cpp
  physics/TreeInstance.cpp
)

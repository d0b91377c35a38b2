# Sources of src/engine/physics
list(APPEND ENGINE_SOURCES
  physics/BoxCollider.cpp
  physics/CapsuleCollider.cpp
  physics/Collider.cpp
  physics/CouplingJoint.cpp
  physics/CylinderCollider.cpp
  physics/MeshCollider.cpp
  physics/PhysicsTypes.cpp
  physics/PhysicsWorld.cpp
  physics/PhysicsWorldEvents.cpp
  physics/PhysicsWorldQueries.cpp
  physics/Rigidbody.cpp
  physics/SphereCollider.cpp
  physics/Terrain.cpp
  physics/TerrainCollider.cpp
  physics/TreeInstance.cpp
)

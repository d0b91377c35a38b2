#pragma once

namespace th {
class TypeRegistry;
// Registers the physics component types (3D and 2D).
void RegisterPhysicsTypes(TypeRegistry& types);
}  // namespace th

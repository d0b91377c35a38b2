#pragma once
// Private to src/engine/physics: Bullet shapes built from the colliders' descriptions.

#include <memory>

#include "engine/physics/ColliderShape.h"

class btCollisionShape;

namespace th {

// Null for ColliderShape::Kind::None. Consumes the description's point and height lists.
std::unique_ptr<btCollisionShape> BuildShape(ColliderShape&& shape);

}  // namespace th

/*
 * Builds a Box2D box fixture from `size` and the entity's world scale. AddFixture and Area go
 * through the same scaling helper, so the area that weights the mass matches the box that
 * collides.
 */
#include "engine/physics/BoxCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace th {

namespace {
Vec2 Scaled(const Component& c, Vec2 size) {
    Vec3 s = c.transform().lossyScale();
    // Absolute values keep a mirrored entity's box positive, and the floor stops flat ones at 1
    // cm: size 2 at scale -3 gives 6.
    return {std::max(0.01f, size.x * std::fabs(s.x)), std::max(0.01f, size.y * std::fabs(s.y))};
}
}  // namespace

b2Fixture* BoxCollider2D::AddFixture(b2Body& body, Vec2 at, float angle, float density) const {
    Vec2 s = Scaled(*this, size);
    b2PolygonShape shape;
    shape.SetAsBox(s.x * 0.5f, s.y * 0.5f, b2Vec2(at.x, at.y), angle);
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.friction = friction;
    def.restitution = bounciness;
    def.isSensor = isTrigger;
    return body.CreateFixture(&def);
}

float BoxCollider2D::Area() const {
    Vec2 s = Scaled(*this, size);
    return s.x * s.y;
}

void BoxCollider2D::Register(TypeRegistry& types) {
    auto b = types.Register<BoxCollider2D>("BoxCollider2D");
    RegisterCommon(b).Field("size", &BoxCollider2D::size);
}

}  // namespace th

/*
 * Builds a Box2D circle fixture whose radius follows the entity's world scale. AddFixture and Area
 * share one scaling helper, so mass and contact use the same radius.
 */
#include "engine/physics/CircleCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace th {

namespace {
float Scaled(const Component& c, float r) {
    Vec3 s = c.transform().lossyScale();
    // A circle cannot become an ellipse, so the larger scale wins: radius 0.5 at scale (2, -3)
    // gives 1.5.
    return std::max(0.005f, r * std::max(std::fabs(s.x), std::fabs(s.y)));
}
}  // namespace

b2Fixture* CircleCollider2D::AddFixture(b2Body& body, Vec2 at, float, float density) const {
    b2CircleShape shape;
    shape.m_p.Set(at.x, at.y);
    shape.m_radius = Scaled(*this, radius);
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.friction = friction;
    def.restitution = bounciness;
    def.isSensor = isTrigger;
    // Box2D clones the shape here, so the local one may go out of scope.
    return body.CreateFixture(&def);
}

float CircleCollider2D::Area() const {
    float r = Scaled(*this, radius);
    return kPi * r * r;
}

void CircleCollider2D::Register(TypeRegistry& types) {
    auto b = types.Register<CircleCollider2D>("CircleCollider2D");
    RegisterCommon(b).Field("radius", &CircleCollider2D::radius);
}

}  // namespace th

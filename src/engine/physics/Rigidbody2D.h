#pragma once
// A 2D rigid body (Box2D) in the x-y plane. Its pose goes to the entity's x, y and turn about z after each
// fixed step; z is left as it is. Units: kg, m, s; angular velocity in degrees per second (positive
// counter-clockwise), torque in N·m.

#include "engine/core/Component.h"

class b2Body;

namespace th {

class TypeRegistry;

enum class ForceMode2D { Force, Impulse };

class Rigidbody2D : public Component {
public:
    float mass = 1;
    float linearDrag = 0;
    float angularDrag = 0.05f;
    float gravityScale = 1;
    bool isKinematic = false;

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // Turn about z, degrees.
    float rotation() const;

    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    // Positive torque turns counter-clockwise.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    void OnEnable() override;
    void OnDisable() override;

    static void Register(TypeRegistry& types);

private:
    friend class PhysicsWorld2D;
    b2Body* Body() const;
    b2Body* body_ = nullptr;
    bool registered_ = false;
    Vec2 written_;
    float writtenAngle_ = 0;
};

}  // namespace th

#pragma once
// A coupling between this entity's Rigidbody and `connectedBody`, like a trailer's kingpin on a truck's
// fifth wheel: the two anchor points stay together, the bodies turn against each other about this body's
// up axis (yaw) freely within `yawLimit`, and only a little about its right axis (pitch) and forward axis
// (roll). The pose the two bodies have when the joint is first made is its neutral pose.

#include "engine/core/Component.h"

namespace th {

class Rigidbody;
class TypeRegistry;

class CouplingJoint : public Component {
public:
    Ref<Rigidbody> connectedBody;
    // The coupling point on this body, in this entity's axes, metres.
    Vec3 anchor;
    // Turning either way from the neutral pose, degrees.
    float yawLimit = 100;
    float pitchLimit = 20;
    float rollLimit = 10;
    // Whether the two bodies' colliders touch each other.
    bool enableCollision = false;

    // World distance between the two anchor points, metres: how far the joint has been pulled apart.
    float Separation() const;
    // Relative turn of the connected body seen from this one (yaw, pitch, roll), degrees from neutral.
    Vec3 RelativeAngles() const;

    // The connected body's rotation relative to this one in the neutral pose (set when the joint is first
    // made).
    const Quat& restRotation() const { return restRotation_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Register(TypeRegistry& types);

private:
    friend class PhysicsWorld;
    Quat restRotation_;
    struct JointRec* rec_ = nullptr;  // set while registered with the scene's world
};

}  // namespace th

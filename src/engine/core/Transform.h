#pragma once
// The pose of an entity: local position, rotation and scale relative to its parent, and the world pose
// derived from the parent chain. Every entity has exactly one; it lives and dies with its entity.
//
// The world pose is kept once worked out: a change of the local pose or of the parent marks the entity
// and everything below it for working out again on the next read, so a read costs the same at any depth.

#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace th {

class Entity;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(Entity& owner) : entity_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Entity& entity() const { return entity_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Moved();
    }
    void SetLocalRotation(const Quat& q) {
        localRotation_ = q.Normalized();
        Moved();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Moved();
    }
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Quat::Euler(e)); }

    // World pose, composed through the parent chain.
    Vec3 position() const {
        if (stale_) Refresh();
        return worldPosition_;
    }
    Quat rotation() const {
        if (stale_) Refresh();
        return worldRotation_;
    }
    Vec3 lossyScale() const {
        if (stale_) Refresh();
        return worldScale_;
    }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(const Vec3& e) { SetRotation(Quat::Euler(e)); }

    // World axes of this transform.
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 forward() const { return rotation() * Vec3::Forward(); }

    // Turns the forward axis toward `target` (world point) with `worldUp` as the up hint.
    void LookAt(const Vec3& target, const Vec3& worldUp = Vec3::Up());
    void Rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space relativeTo = Space::Self);
    void Translate(const Vec3& delta, Space relativeTo = Space::Self);

    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return rotation().Inverse() * d; }
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;

    // True when this is `other` or one of its descendants.
    bool IsChildOf(const Transform& other) const;

    Transform* parent() const;
    // Re-parents; with `worldPositionStays` the world pose is kept, otherwise the local pose is.
    // A null parent moves the entity to the scene root. Parenting under a descendant is refused.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const;
    Transform* GetChild(size_t index) const;
    // Descendant by relative path of names ("Cab/Light"); nullptr when absent.
    Transform* Find(std::string_view path) const;

private:
    // The local pose changed: this world pose and those below it are worked out again when next read.
    void Moved();
    void Refresh() const;

    Entity& entity_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    // Once stale, everything below is stale too: a read refreshes the parent chain, never the children.
    mutable bool stale_ = true;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_{1, 1, 1};
};

}  // namespace th

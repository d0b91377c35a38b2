/*
 * Stores poses relative to the parent and derives world poses on demand. World setters convert
 * their input through the parent's inverse into local values, then Moved marks the subtree stale;
 * the next world read runs Refresh, which brings the parent chain up to date first. SetParent also
 * edits the parent link and child lists of the entities, so it has to mark the cached poses stale
 * too.
 */
#include "engine/core/Transform.h"

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"

namespace th {

Transform* Transform::parent() const {
    Entity* p = entity_.parent();
    return p ? &p->transform() : nullptr;
}

void Transform::Refresh() const {
    Transform* p = parent();
    if (!p) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        // With an unrotated parent at (10,0,0) scaled by 2, local (1,0,0) becomes world (12,0,0).
        worldPosition_ = p->TransformPoint(localPosition_);
        worldRotation_ = p->rotation() * localRotation_;
        // Scales multiply per axis, so the skew of a rotated child under an uneven parent scale is
        // not represented.
        worldScale_ = Vec3::Scale(p->lossyScale(), localScale_);
    }
    stale_ = false;
}

void Transform::Moved() {
    // Stopping here relies on a stale transform having only stale descendants, which holds because
    // refreshing a child refreshes its parents first.
    if (stale_) return;
    stale_ = true;
    for (const auto& w : entity_.children())
        if (auto c = w.lock()) c->transform().Moved();
}

Vec3 Transform::TransformPoint(const Vec3& pt) const {
    return position() + rotation() * Vec3::Scale(lossyScale(), pt);
}

Vec3 Transform::InverseTransformPoint(const Vec3& pt) const {
    Vec3 s = lossyScale();
    Vec3 local = rotation().Inverse() * (pt - position());
    // An axis with zero scale cannot be inverted and gives 0 instead of a division by zero.
    return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

void Transform::SetPosition(const Vec3& p) {
    Transform* par = parent();
    localPosition_ = par ? par->InverseTransformPoint(p) : p;
    Moved();
}

void Transform::SetRotation(const Quat& q) {
    Transform* par = parent();
    localRotation_ = (par ? par->rotation().Inverse() * q : q).Normalized();
    Moved();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space relativeTo) {
    Quat q = Quat::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the transform's own axes; the world case multiplies
        // on the left.
        localRotation_ = (localRotation_ * q).Normalized();
        Moved();
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::Rotate(const Vec3& axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self) {
        localRotation_ = (localRotation_ * Quat::AngleAxis(degrees, axis)).Normalized();
        Moved();
    } else {
        SetRotation(Quat::AngleAxis(degrees, axis) * rotation());
    }
}

void Transform::Translate(const Vec3& delta, Space relativeTo) {
    // Self turns delta by the rotation but does not scale it.
    if (relativeTo == Space::Self)
        SetPosition(position() + TransformDirection(delta));
    else
        SetPosition(position() + delta);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &other) return true;
    return false;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // This also refuses the transform itself, which IsChildOf counts; a cycle would make Refresh
    // recurse without end.
    if (newParent && newParent->IsChildOf(*this)) return false;
    if (newParent && &newParent->entity().scene() != &entity_.scene()) return false;
    // Read before relinking, while the old parent chain still defines the world pose.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Entity* old = entity_.parent();
    if (old) {
        auto& kids = old->children_;
        std::erase_if(kids, [this](const std::weak_ptr<Entity>& w) {
            auto p = w.lock();
            return !p || p.get() == &entity_;
        });
    }
    if (newParent) {
        entity_.parent_ = newParent->entity().weak_from_this();
        newParent->entity().children_.push_back(entity_.weak_from_this());
    } else {
        entity_.parent_.reset();
    }
    Moved();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
        // World scale 4 under parent scale 2 gives local scale 2; where the parent's axis is 0,
        // the world value is stored as it is.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
        Moved();
    }
    Entity* p = entity_.parent();
    // Active state is inherited, so it is worked out again under the new parent; a root is treated
    // as having an active parent.
    entity_.RefreshActiveInHierarchy(p ? p->activeInHierarchy() : true);
    return true;
}

size_t Transform::childCount() const {
    return entity_.children().size();
}

Transform* Transform::GetChild(size_t index) const {
    const auto& kids = entity_.children();
    if (index >= kids.size()) return nullptr;
    auto p = kids[index].lock();
    return p ? &p->transform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    Entity* e = entity_.FindChild(path);
    return e ? &e->transform() : nullptr;
}

}  // namespace th

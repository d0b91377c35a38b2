/*
 * Searches the entity tree and passes activity changes down it. Links to parent and children are
 * weak, so a walk locks each one, and the searches pass over destroyed entities and components.
 * Each entity caches whether it is active in the hierarchy, and SetActive brings that up to date
 * through its whole subtree.
 */
#include "engine/core/Entity.h"

#include "engine/core/Scene.h"

namespace th {

Entity::Entity(Scene& scene, std::string name) : scene_(scene), transform_(*this), name_(std::move(name)) {}

Entity::~Entity() = default;

void Entity::SetLayer(int layer) {
    layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
}

Entity* Entity::parent() const {
    auto p = parent_.lock();
    // A destroyed parent counts as none, so Path and SetActive then treat the entity as a root.
    return p && p->alive_ ? p.get() : nullptr;
}

std::string Entity::Path() const {
    std::string path = name_;
    for (Entity* p = parent(); p; p = p->parent()) path = p->name_ + "/" + path;
    return path;
}

Entity* Entity::FindChild(std::string_view path) const {
    if (path.empty()) return const_cast<Entity*>(this);
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& w : children_) {
        auto c = w.lock();
        if (!c || !c->alive_ || c->name_ != head) continue;
        if (rest.empty()) return c.get();
        // Siblings may share a name: with two children "a", the path "a/b" tries the second when
        // the first has no "b".
        if (Entity* found = c->FindChild(rest)) return found;
    }
    return nullptr;
}

Component* Entity::GetComponent(const TypeInfo& type) const {
    // Matches the exact registered type, whereas the template GetComponent also finds derived
    // types.
    for (const auto& c : components_)
        if (c->IsAlive() && c->type_ == &type) return c.get();
    return nullptr;
}

void Entity::CollectInChildren(const TypeInfo* type, bool includeInactive, std::vector<Component*>& out,
                               bool firstOnly, bool (*match)(const Component&)) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (!c->IsAlive()) continue;
        if ((type && c->type_ == type) || (match && match(*c))) {
            out.push_back(c.get());
            if (firstOnly) return;
        }
    }
    for (const auto& w : children_) {
        auto child = w.lock();
        if (!child || !child->alive_) continue;
        child->CollectInChildren(type, includeInactive, out, firstOnly, match);
        if (firstOnly && !out.empty()) return;
    }
}

void Entity::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Entity* p = parent();
    // Under an inactive parent the result stays false, so no component is told of the change.
    RefreshActiveInHierarchy(p ? p->activeInHierarchy_ : true);
}

void Entity::RefreshActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        // Indexing and rereading size() stay valid if the call adds components to this entity,
        // where iterators could dangle.
        for (size_t i = 0; i < components_.size(); ++i) scene_.UpdateActiveState(*components_[i]);
    }
    for (size_t i = 0; i < children_.size(); ++i)
        if (auto c = children_[i].lock()) c->RefreshActiveInHierarchy(activeInHierarchy_);
}

Component& Entity::AddComponent(const TypeInfo& type) {
    Component& c = scene_.AddComponentDeferred(*this, type);
    scene_.WakeIfActive(c);
    return c;
}

}  // namespace th

#pragma once
// An entity: a named, tagged node of a scene with a transform, a place in the hierarchy and components.
// Entities are owned by their scene; everything else refers to them through Ref<Entity>.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace th {

class Component;
class Scene;
struct TypeInfo;

class Entity : public std::enable_shared_from_this<Entity> {
public:
    Entity(Scene& scene, std::string name);
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    Scene& scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // Physics layer, 0 to 31.
    int layer() const { return layer_; }
    void SetLayer(int layer);

    // The entity's own flag; activeInHierarchy also needs every ancestor active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // False once destroyed (handles then read as none).
    bool IsAlive() const { return alive_; }
    bool IsDestroyRequested() const { return destroyRequested_; }

    Entity* parent() const;
    const std::vector<std::weak_ptr<Entity>>& children() const { return children_; }
    // Path of names from the scene root, joined by "/".
    std::string Path() const;
    // Descendant by relative path; "" is this entity.
    Entity* FindChild(std::string_view path) const;

    // Components, in the order they were added.
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* GetComponent() const;
    // First component of type T on this entity or its descendants (active ones unless includeInactive).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    Component* GetComponent(const TypeInfo& type) const;

    // Adds a component and, when the entity is active, runs its Awake and OnEnable at once.
    template <class T>
    T& AddComponent();
    Component& AddComponent(const TypeInfo& type);

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    void CollectInChildren(const TypeInfo* type, bool includeInactive, std::vector<Component*>& out,
                           bool firstOnly, bool (*match)(const Component&)) const;
    void RefreshActiveInHierarchy(bool parentActive);

    Scene& scene_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool alive_ = true;
    bool destroyRequested_ = false;
    std::weak_ptr<Entity> parent_;
    std::vector<std::weak_ptr<Entity>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace th

#include "engine/core/Component.h"

namespace th {

template <class T>
T* Entity::GetComponent() const {
    for (const auto& c : components_)
        if (c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* Entity::GetComponentInChildren(bool includeInactive) const {
    std::vector<Component*> out;
    CollectInChildren(nullptr, includeInactive, out, true,
                      [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    return out.empty() ? nullptr : static_cast<T*>(out.front());
}

template <class T>
std::vector<T*> Entity::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Component*> found;
    CollectInChildren(nullptr, includeInactive, found, false,
                      [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    std::vector<T*> out;
    for (auto* c : found) out.push_back(static_cast<T*>(c));
    return out;
}

template <class T>
T* Entity::GetComponentInParent() const {
    for (const Entity* e = this; e; e = e->parent())
        if (auto* t = e->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace th

#pragma once
// A scene: the entities of one level, their per-frame lists, their scheduler and the scene services. Scenes
// are loaded by the engine from scene files and replace each other entirely; only the store and the
// process-wide values survive a load.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/SceneServiceRegistry.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Engine;

class Scene {
public:
    Scene(Engine& engine, int index, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    int index() const { return index_; }
    const std::string& name() const { return name_; }

    // A new, active, empty entity at the root (or under `parent`, keeping identity local pose).
    Entity& CreateEntity(std::string name, Entity* parent = nullptr);
    // A copy of a template file, at the root, with the template's own pose unless one is given.
    // Its components wake at once. Throws DataError for a missing or bad template.
    Entity& Instantiate(const TemplateRef& templ);
    Entity& Instantiate(const TemplateRef& templ, const Vec3& position, const Quat& rotation);

    // Deferred to the end of the frame; the entity's subtree goes with it.
    void Destroy(Entity& entity);
    void Destroy(Component& component);

    // The first active entity carrying `tag`, in creation order.
    Entity* FindWithTag(std::string_view tag) const;
    std::vector<Entity*> FindAllWithTag(std::string_view tag) const;
    // By path of names from the root ("HUD/Panel/Time"), active or not.
    Entity* Find(std::string_view path) const;
    // The first component of a type (active and enabled ones unless includeInactive).
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    Component* FindObjectOfType(const TypeInfo& type, bool includeInactive = false) const;

    const std::vector<std::shared_ptr<Entity>>& entities() const { return entities_; }
    std::vector<Entity*> roots() const;
    Scheduler& scheduler() { return scheduler_; }

    // The scene's instance of an installed scene service (SceneServiceRegistry.h); Service throws
    // std::logic_error naming T when the app did not install it, FindService gives nullptr.
    template <class T>
    T& Service() const;
    template <class T>
    T* FindService() const;

    // Frame phases, driven by the engine.
    void RunFixedUpdate();
    void RunStarts();
    void RunUpdate();
    void RunLateUpdate();
    void ServicesFixedStep(float dt);
    void ServicesBeginFrame();
    void ServicesEndFrame();
    void ProcessDestroys();
    // Ends every component (OnDisable, OnDestroy) before the scene is dropped.
    void Unload();

    // Loader support: components added while a file is read wake only once all fields are set.
    Component& AddComponentDeferred(Entity& e, const TypeInfo& type);
    void Activate(const std::vector<Entity*>& created);

private:
    friend class Entity;
    friend class Component;

    void Attach(const std::shared_ptr<Component>& c);
    void WakeIfActive(Component& c);
    // Brings a component's cached active-and-enabled flag up to date and runs OnEnable/OnDisable.
    void UpdateActiveState(Component& c);
    void CollectSubtree(Entity& e, std::vector<Entity*>& out);
    void EndComponent(Component& c);
    SceneService* FindServiceByType(const std::type_info& type) const;
    [[noreturn]] static void MissingService(const std::type_info& type);

    Engine& engine_;
    int index_;
    std::string name_;
    Scheduler scheduler_;
    std::vector<std::shared_ptr<Entity>> entities_;
    std::vector<std::shared_ptr<Component>> updateList_, lateList_, fixedList_;
    std::vector<std::weak_ptr<Component>> startQueue_;
    std::vector<std::weak_ptr<Entity>> destroyEntities_;
    std::vector<std::weak_ptr<Component>> destroyComponents_;
    SceneServiceRegistry::Instances services_;
    bool unloaded_ = false;

    // The components of one type in the order a walk of the scene meets them, kept until the scene's
    // entities or components next change: systems and components look types up every frame, and walking
    // every component of a large scene (a spilled load of logs) cost more than the game's own logic.
    struct TypeList {
        struct Item {
            std::weak_ptr<Component> component;
            void* asType;  // the same object as the type looked up
        };
        uint64_t version = 0;
        std::vector<Item> items;
    };
    template <class T>
    const TypeList& ListOf() const;
    // Every addition and removal of an entity or a component goes through here.
    void Changed() { ++structure_; }
    uint64_t structure_ = 1;
    mutable std::unordered_map<std::type_index, TypeList> typeLists_;
};

template <class T>
const Scene::TypeList& Scene::ListOf() const {
    TypeList& list = typeLists_[std::type_index(typeid(T))];
    if (list.version != structure_) {
        list.items.clear();
        for (const auto& e : entities_) {
            if (!e->IsAlive()) continue;
            for (const auto& c : e->components())
                if (auto* t = dynamic_cast<T*>(c.get())) list.items.push_back({c, t});
        }
        list.version = structure_;
    }
    return list;
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (const auto& item : ListOf<T>().items) {
        std::shared_ptr<Component> c = item.component.lock();
        if (c && c->IsAlive() && c->entity().IsAlive() && (includeInactive || c->isActiveAndEnabled()))
            return static_cast<T*>(item.asType);
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& item : ListOf<T>().items) {
        std::shared_ptr<Component> c = item.component.lock();
        if (c && c->IsAlive() && c->entity().IsAlive() && (includeInactive || c->isActiveAndEnabled()))
            out.push_back(static_cast<T*>(item.asType));
    }
    return out;
}

template <class T>
T& Scene::Service() const {
    if (SceneService* s = FindServiceByType(typeid(T))) return static_cast<T&>(*s);
    MissingService(typeid(T));
}

template <class T>
T* Scene::FindService() const {
    return static_cast<T*>(FindServiceByType(typeid(T)));
}

}  // namespace th

namespace th {

const TypeRegistry& SceneTypes(const Scene& scene);

template <class T>
T& Entity::AddComponent() {
    return static_cast<T&>(AddComponent(SceneTypes(scene_).Get<T>()));
}

}  // namespace th

#pragma once
// What lives as long as a scene: scene services (the physics worlds, the pointer dispatcher). The app
// installs their types once; every scene the engine makes from then on gets its own instance of each,
// made with T(Scene&) before any entity exists, in installation order, and destroyed with the scene
// after its last component has ended. Components find them through their scene:
//
//     engine.sceneServices().Install<PhysicsWorld>();           // app, before the first scene
//     scene().Service<PhysicsWorld>().AddCollider(*this);       // throws when not installed
//     if (auto* w = scene().FindService<PhysicsWorld>()) ...   // nullptr when not installed
//
// The scene calls the services' hooks in installation order at the points of docs/frame-order.md.
// What lives as long as the engine is an engine system instead (SystemRegistry.h).

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace th {

class Component;
class Scene;

class SceneService {
public:
    virtual ~SceneService() = default;
    // One physics step, after every FixedUpdate of the step.
    virtual void FixedStep(float /*dt*/) {}
    // Before Update: input, pointer events.
    virtual void BeginFrame() {}
    // After LateUpdate, before the deferred destroys.
    virtual void EndFrame() {}
    // A component is ending (its entity is being destroyed, or it alone is): drop what refers to it.
    virtual void OnComponentDestroyed(Component& /*c*/) {}
};

class SceneServiceRegistry {
public:
    using Instances = std::vector<std::pair<std::type_index, std::unique_ptr<SceneService>>>;

    // Every scene made from now on gets a T. Installing a type again changes nothing.
    template <class T>
    void Install() {
        static_assert(std::is_base_of_v<SceneService, T>, "a scene service derives from SceneService");
        for (const auto& e : entries_)
            if (e.type == typeid(T)) return;
        entries_.push_back({typeid(T), [](Scene& scene) { return std::make_unique<T>(scene); }});
    }
    template <class T>
    bool IsInstalled() const {
        for (const auto& e : entries_)
            if (e.type == typeid(T)) return true;
        return false;
    }
    size_t size() const { return entries_.size(); }

    // One instance of every installed type for `scene`, in installation order (Scene's constructor).
    Instances CreateFor(Scene& scene) const;

private:
    struct Entry {
        std::type_index type;
        std::function<std::unique_ptr<SceneService>(Scene&)> make;
    };
    std::vector<Entry> entries_;
};

}  // namespace th

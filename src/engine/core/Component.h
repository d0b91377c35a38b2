#pragma once
// The base of every behaviour attached to an entity. The engine calls the lifecycle callbacks in the
// order written down in docs/frame-order.md; a type only pays per frame for the callbacks it overrides.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace th {

class Entity;
class Scene;
class Engine;
class Transform;
class Collider;
struct Collision;
struct PointerEventData;
struct TypeInfo;
class Routine;

// Which per-frame callbacks a type overrides; worked out when the type is registered.
enum CallbackBits : unsigned {
    kCallsUpdate = 1u << 0,
    kCallsLateUpdate = 1u << 1,
    kCallsFixedUpdate = 1u << 2,
    // Pointer handlers: the UI dispatcher hands each event to the nearest entity (from the one under the
    // pointer upward) with a component that overrides the matching callback.
    kHandlesPointerDown = 1u << 3,
    kHandlesPointerUp = 1u << 4,
    kHandlesPointerClick = 1u << 5,
    kHandlesPointerDrag = 1u << 6,
    kHandlesPointerEndDrag = 1u << 7,
};

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Once, when the component first becomes part of an active entity (after its scene fields are set).
    virtual void Awake() {}
    // Each time the component becomes enabled on an active entity (also right after Awake).
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Once, before the first Update of this component.
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // Every fixed physics step, before the physics world advances.
    virtual void FixedUpdate() {}
    virtual void OnDestroy() {}

    // Physics events; `other` is the other side's collider.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    // Pointer events delivered to the components of the entity under the pointer.
    virtual void OnPointerDown(const PointerEventData& /*data*/) {}
    virtual void OnPointerUp(const PointerEventData& /*data*/) {}
    virtual void OnPointerClick(const PointerEventData& /*data*/) {}
    virtual void OnPointerDrag(const PointerEventData& /*data*/) {}
    virtual void OnPointerEndDrag(const PointerEventData& /*data*/) {}
    // True for widgets and components that claim the pointer (so that dispatch stops at them).
    virtual bool TakesPointer() const { return false; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return activeAndEnabled_; }
    bool IsAlive() const { return alive_; }

    Entity& entity() const { return *entity_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& TypeName() const;

    // Delayed call of one of this type's registered operations, `seconds` of game time from now.
    // Dropped if the component ends first.
    void Invoke(std::string_view operation, float seconds);
    void CancelInvoke();
    // Starts a routine on this component: it runs at once up to its first wait, then resumes on the
    // main thread; it ends with the component or when the entity is deactivated.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    void LogInfo(std::string_view text) const;
    void LogWarning(std::string_view text) const;
    void LogError(std::string_view text) const;

private:
    friend class Entity;
    friend class Scene;

    void RefreshActiveAndEnabled();

    Entity* entity_ = nullptr;  // the owner; a component never outlives its entity
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool alive_ = true;
    bool destroyRequested_ = false;
    bool pendingWake_ = false;  // added by the loader; wakes once the file's fields are set
};

template <class T>
Ref<T> RefOf(T& component) {
    return Ref<T>(std::static_pointer_cast<T>(component.shared_from_this()));
}

}  // namespace th

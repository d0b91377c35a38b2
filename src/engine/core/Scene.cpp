/*
 * Owns a scene's entities and drives their components from creation to destruction. New components
 * join the per-phase lists at once but stay dormant until woken; UpdateActiveState then runs Awake
 * and OnEnable and queues Start, and the update phases skip a component until Start has been
 * reached. Destroy only queues a request, which ProcessDestroys carries out, so objects remain in
 * the lists until then. Scene services hear of each component's end and are released last, in
 * Unload.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"

namespace th {

const TypeRegistry& SceneTypes(const Scene& scene) {
    return scene.engine().types();
}

Scene::Scene(Engine& engine, int index, std::string name)
    : engine_(engine), index_(index), name_(std::move(name)), scheduler_(engine.time(), engine.log()) {
    // Runs in the body because the services are handed this scene, whose name, index and scheduler
    // are set by then.
    services_ = engine.sceneServices().CreateFor(*this);
}

Scene::~Scene() {
    Unload();
}

Entity& Scene::CreateEntity(std::string name, Entity* parent) {
    auto e = std::make_shared<Entity>(*this, std::move(name));
    // The list holds the owning reference that keeps the returned reference valid until
    // ProcessDestroys drops the entity.
    entities_.push_back(e);
    Changed();
    if (parent) e->transform().SetParent(&parent->transform(), false);
    return *e;
}

Entity& Scene::Instantiate(const TemplateRef& templ) {
    return engine_.library().Instantiate(*this, templ, nullptr, nullptr);
}

Entity& Scene::Instantiate(const TemplateRef& templ, const Vec3& position, const Quat& rotation) {
    return engine_.library().Instantiate(*this, templ, &position, &rotation);
}

// Repeated requests are ignored, so an entity is queued once. The queue holds weak references and
// does not prolong its life.
void Scene::Destroy(Entity& entity) {
    if (entity.destroyRequested_ || !entity.alive_) return;
    entity.destroyRequested_ = true;
    destroyEntities_.push_back(entity.weak_from_this());
}

void Scene::Destroy(Component& component) {
    if (component.destroyRequested_ || !component.alive_) return;
    component.destroyRequested_ = true;
    destroyComponents_.push_back(component.weak_from_this());
}

Entity* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& e : entities_)
        if (e->alive_ && e->activeInHierarchy_ && e->tag_ == tag) return e.get();
    return nullptr;
}

std::vector<Entity*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<Entity*> out;
    for (const auto& e : entities_)
        if (e->alive_ && e->activeInHierarchy_ && e->tag_ == tag) out.push_back(e.get());
    return out;
}

// "A/B/C" looks for a living root named "A" and asks it for "B/C". Several roots may share a name,
// so a failed search under one moves on to the next. Unlike the tag lookups, the root need not be
// active.
Entity* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& e : entities_) {
        if (!e->alive_ || e->parent() || e->name_ != head) continue;
        if (Entity* found = e->FindChild(rest)) return found;
    }
    return nullptr;
}

Component* Scene::FindObjectOfType(const TypeInfo& type, bool includeInactive) const {
    for (const auto& e : entities_) {
        if (!e->alive_) continue;
        // Types are compared by the address of their TypeInfo, so only the exact type matches, not
        // one derived from it.
        for (const auto& c : e->components())
            if (c->type_ == &type && c->alive_ && (includeInactive || c->activeAndEnabled_)) return c.get();
    }
    return nullptr;
}

std::vector<Entity*> Scene::roots() const {
    std::vector<Entity*> out;
    for (const auto& e : entities_)
        if (e->alive_ && !e->parent()) out.push_back(e.get());
    return out;
}

Component& Scene::AddComponentDeferred(Entity& e, const TypeInfo& type) {
    std::shared_ptr<Component> c = type.create();
    c->entity_ = &e;
    c->type_ = &type;
    // Holds back Awake and OnEnable: UpdateActiveState returns early while this is set, so the
    // caller can finish setting up the component before waking it.
    c->pendingWake_ = true;
    e.components_.push_back(c);
    Changed();
    Attach(c);
    return *c;
}

// These lists share ownership, which is why the update loops can use raw pointers: a component
// leaves the lists only in ProcessDestroys.
void Scene::Attach(const std::shared_ptr<Component>& c) {
    unsigned m = c->type_->callbacks;
    if (m & kCallsUpdate) updateList_.push_back(c);
    if (m & kCallsLateUpdate) lateList_.push_back(c);
    if (m & kCallsFixedUpdate) fixedList_.push_back(c);
}

void Scene::WakeIfActive(Component& c) {
    c.pendingWake_ = false;
    UpdateActiveState(c);
}

void Scene::Activate(const std::vector<Entity*>& created) {
    // Copy the component lists first: an Awake may add components, which wake on their own.
    std::vector<std::shared_ptr<Component>> comps;
    for (Entity* e : created)
        for (const auto& c : e->components_)
            if (c->pendingWake_) comps.push_back(c);
    for (auto& c : comps)
        if (c->alive_) WakeIfActive(*c);
}

// Brings a component in line with its enabled flag and its entity's activity. Callbacks fire only
// on a change, so calling this again with nothing altered does nothing. Awake needs just an active
// entity and runs once, even for a disabled component.
void Scene::UpdateActiveState(Component& c) {
    if (c.pendingWake_ || !c.alive_) return;
    Entity& e = *c.entity_;
    if (e.activeInHierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        if (!c.alive_) return;
    }
    // Worked out after Awake, which may itself have changed the enabled flag or the entity's
    // activity.
    bool now = c.enabled_ && e.activeInHierarchy_ && c.awoken_;
    if (now == c.activeAndEnabled_) return;
    // Stored before the callback, so a nested call from OnEnable or OnDisable sees the new state
    // and does not fire the same callback again.
    c.activeAndEnabled_ = now;
    if (now) {
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(c.weak_from_this());
        }
        c.OnEnable();
    } else {
        c.OnDisable();
        // Routines end when their entity is deactivated (not when the component is merely disabled).
        if (!e.activeInHierarchy_) scheduler_.StopRoutines(c);
    }
}

void Scene::RunFixedUpdate() {
    for (size_t i = 0; i < fixedList_.size(); ++i) {
        Component* c = fixedList_[i].get();
        if (c->activeAndEnabled_ && c->started_) c->FixedUpdate();
    }
}

void Scene::RunStarts() {
    // The count is fixed up front: a component queued by a Start waits for the next call. Indexing
    // matters too, since such a push may reallocate the queue.
    size_t n = startQueue_.size();
    for (size_t i = 0; i < n; ++i) {
        auto c = startQueue_[i].lock();
        if (!c || !c->alive_ || c->started_) continue;
        // Disabled before its Start: it stays queued with startQueued_ still set, so enabling it
        // again does not add a second entry.
        if (!c->activeAndEnabled_) continue;
        c->started_ = true;
        c->startQueued_ = false;
        c->Start();
    }
    // Keep the ones still waiting to become active, and anything queued by a Start.
    std::vector<std::weak_ptr<Component>> keep;
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        auto c = startQueue_[i].lock();
        if (c && c->alive_ && !c->started_) keep.push_back(c);
    }
    startQueue_.swap(keep);
}

void Scene::RunUpdate() {
    // Indexing (not iterators): an Update may add components, which land at the end and start next frame.
    for (size_t i = 0; i < updateList_.size(); ++i) {
        Component* c = updateList_[i].get();
        if (c->activeAndEnabled_ && c->started_) c->Update();
    }
}

void Scene::RunLateUpdate() {
    for (size_t i = 0; i < lateList_.size(); ++i) {
        Component* c = lateList_[i].get();
        if (c->activeAndEnabled_ && c->started_) c->LateUpdate();
    }
}

SceneService* Scene::FindServiceByType(const std::type_info& type) const {
    for (const auto& s : services_)
        if (s.first == type) return s.second.get();
    return nullptr;
}

void Scene::MissingService(const std::type_info& type) {
    throw std::logic_error("no scene service " + TypeDisplayName(type) +
                           " is installed (the app installs them: src/app/GameApp.cpp)");
}

void Scene::ServicesFixedStep(float dt) {
    for (auto& s : services_) s.second->FixedStep(dt);
}
void Scene::ServicesBeginFrame() {
    for (auto& s : services_) s.second->BeginFrame();
}
void Scene::ServicesEndFrame() {
    for (auto& s : services_) s.second->EndFrame();
}

// Lists an entity ahead of its living descendants. An entity queued along with its ancestor can
// appear twice in the result; EndComponent tolerates that by returning early for components
// already ended.
void Scene::CollectSubtree(Entity& e, std::vector<Entity*>& out) {
    out.push_back(&e);
    for (const auto& w : e.children_)
        if (auto c = w.lock(); c && c->alive_) CollectSubtree(*c, out);
}

// The active flag drops before OnDisable, and OnDestroy is kept for components that had their
// Awake. alive_ is cleared last, so the callbacks and services still see a living component, and
// invokes or routines begun in OnDestroy are cancelled as well.
void Scene::EndComponent(Component& c) {
    if (!c.alive_) return;
    if (c.activeAndEnabled_) {
        c.activeAndEnabled_ = false;
        c.OnDisable();
    }
    if (c.awoken_) c.OnDestroy();
    for (auto& s : services_) s.second->OnComponentDestroyed(c);
    scheduler_.CancelInvokes(c);
    scheduler_.StopRoutines(c);
    c.alive_ = false;
}

void Scene::ProcessDestroys() {
    // Destroys run last in the frame so no list is changed while it is walked. An OnDestroy may ask for
    // more destroys; keep going until nothing is left.
    bool any = false;
    while (!destroyEntities_.empty() || !destroyComponents_.empty()) {
        any = true;
        // Lookups made while the dying end see them as they are, dead.
        Changed();
        // Swapping empties the queues, so requests made by callbacks during this pass collect
        // there for the next one.
        std::vector<std::weak_ptr<Entity>> ents;
        ents.swap(destroyEntities_);
        std::vector<std::weak_ptr<Component>> comps;
        comps.swap(destroyComponents_);

        std::vector<Entity*> dying;
        for (auto& w : ents)
            if (auto e = w.lock(); e && e->alive_) CollectSubtree(*e, dying);
        // Hold the dying objects until the end of this pass.
        std::vector<std::shared_ptr<Entity>> hold;
        for (Entity* e : dying) hold.push_back(e->shared_from_this());
        // All components of the dying end before any entity is marked dead, so an OnDestroy can
        // still reach its parent or children. The index loop allows for components being added
        // meanwhile.
        for (Entity* e : dying)
            for (size_t i = 0; i < e->components_.size(); ++i) EndComponent(*e->components_[i]);
        for (auto& w : comps)
            if (auto c = w.lock()) EndComponent(*c);
        for (Entity* e : dying) {
            e->alive_ = false;
            e->activeInHierarchy_ = false;
        }
        // Comes after the marking, so only a surviving parent has its child list trimmed; a dying
        // parent goes away with its own list.
        for (Entity* e : dying) {
            if (Entity* p = e->parent(); p && p->alive_) {
                std::erase_if(p->children_, [e](const std::weak_ptr<Entity>& w) {
                    auto c = w.lock();
                    return !c || c.get() == e;
                });
            }
        }
        // Components destroyed on their own leave their entity's list here. Where the entity died
        // too, its list goes with it.
        for (auto& w : comps)
            if (auto c = w.lock(); c && c->entity_->alive_)
                std::erase_if(c->entity_->components_,
                              [](const std::shared_ptr<Component>& x) { return !x->alive_; });
    }
    if (!any) return;
    auto dead = [](const std::shared_ptr<Component>& c) { return !c->alive_; };
    std::erase_if(updateList_, dead);
    std::erase_if(lateList_, dead);
    std::erase_if(fixedList_, dead);
    // The dead stay in entities_ until every pass is over, which keeps the components' raw entity_
    // pointers valid throughout.
    std::erase_if(entities_, [](const std::shared_ptr<Entity>& e) { return !e->alive_; });
    Changed();
}

void Scene::Unload() {
    if (unloaded_) return;
    // Set first, so a second call, such as the destructor's after an explicit Unload, does
    // nothing.
    unloaded_ = true;
    // Queuing the roots is enough, as their subtrees are collected with them. Destroy does not
    // touch entities_, so the loop is not disturbed.
    for (auto& e : entities_)
        if (e->alive_ && !e->parent()) Destroy(*e);
    // Must come before the services are released, because ending a component still notifies them.
    ProcessDestroys();
    startQueue_.clear();
    // The last installed goes first, as engine systems do.
    while (!services_.empty()) services_.pop_back();
}

}  // namespace th

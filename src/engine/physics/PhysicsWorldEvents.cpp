// Turning Bullet's contact manifolds into trigger and collision events. Contacts are read after the step;
// events are built completely before the first one is delivered, so handlers may add, remove, enable or
// disable anything (the changes reach Bullet at the next Sync).

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace th {

namespace {

// Solid contacts count from this gap on (metres); triggers need a real overlap.
constexpr float kTouchDistance = 0.005f;

uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
}

struct Entry {
    uint64_t key;
    ColliderRec* a;  // collider of the manifold's first object
    ColliderRec* b;
    const btManifoldPoint* point;
    bool trigger;
};

// The body whose velocity a collider moves with (the carrier of a carried body).
const BodyRec* Mover(const ColliderRec* c) {
    const BodyRec* b = c->owner;
    if (b && b->carrier) b = b->carrier;
    return b;
}

Vec3 PreVelocityAt(const BodyRec* b, const Vec3& p) {
    if (!b) return {};
    return b->preVel + Vec3::Cross(b->preAngVel, p - b->preCom);
}

// Entities told about a collider's events: its own, its body's and the body's carrier's.
std::vector<Ref<Entity>> Receivers(const ColliderRec* c) {
    std::vector<Ref<Entity>> out;
    auto add = [&out](Entity& e) {
        for (auto& r : out)
            if (r.Get() == &e) return;
        out.push_back(RefTo(&e));
    };
    add(c->collider->entity());
    if (c->owner) {
        add(c->owner->rb->entity());
        if (c->owner->carrier) add(c->owner->carrier->rb->entity());
    }
    return out;
}

struct Event {
    enum Kind { TriggerExit, TriggerEnter, CollisionEnter } kind;
    std::vector<Ref<Entity>> receivers;
    Ref<Collider> self;
    Ref<Collider> other;
    Collision collision;
};

template <class F>
void ForEachComponent(const std::vector<Ref<Entity>>& receivers, F&& call) {
    for (const auto& r : receivers) {
        Entity* e = r.Get();
        if (!e) continue;
        std::vector<std::shared_ptr<Component>> comps = e->components();
        for (auto& c : comps)
            if (c->IsAlive() && c->isActiveAndEnabled()) call(*c);
    }
}

}  // namespace

ColliderRec* PhysicsWorld::Impl::Resolve(const btCollisionObject* obj, int childIndex) const {
    auto* info = static_cast<const ObjectInfo*>(obj->getUserPointer());
    if (!info) return nullptr;
    if (info->collider) return info->collider;
    const BodyRec* b = info->body;
    if (!b || b->children.empty()) return nullptr;
    if (b->shape && b->shape->isCompound()) {
        if (childIndex < 0 || childIndex >= static_cast<int>(b->children.size())) return nullptr;
        return b->children[childIndex];
    }
    return b->children.front();
}

bool PhysicsWorld::Impl::InSimulation(const Collider& c) {
    return c.rec_ != nullptr;
}

void PhysicsWorld::Impl::ForgetRemovedPairs() {
    if (removedColliders.empty()) return;
    std::erase_if(touching, [](const Touch& t) { return t.a->removed || t.b->removed; });
    removedColliders.clear();
}

namespace {

// Every contact point closer than the touch distance, sorted by collider pair.
std::vector<Entry> GatherContacts(const PhysicsWorld::Impl& w) {
    std::vector<Entry> entries;
    int n = w.dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = w.dispatcher->getManifoldByIndexInternal(i);
        int pc = m->getNumContacts();
        if (pc == 0) continue;
        auto* ia = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
        auto* ib = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
        if (!ia || !ib) continue;
        bool trigger = ia->trigger || ib->trigger;
        for (int j = 0; j < pc; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            float d = pt.getDistance();
            if (trigger ? d > 0 : d > kTouchDistance) continue;
            ColliderRec* ca = w.Resolve(m->getBody0(), pt.m_index0);
            ColliderRec* cb = w.Resolve(m->getBody1(), pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            entries.push_back({PairKey(ca->seq, cb->seq), ca, cb, &pt, trigger});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& x, const Entry& y) { return x.key < y.key; });
    return entries;
}

// Pairs of triggers that touched after the last step and no longer do: an exit for each side.
void AddExits(const std::vector<PhysicsWorld::Impl::Touch>& before,
              const std::vector<PhysicsWorld::Impl::Touch>& now, std::vector<Event>& events) {
    size_t k = 0;
    for (const auto& old : before) {
        while (k < now.size() && now[k].key < old.key) ++k;
        if (k < now.size() && now[k].key == old.key) continue;
        if (!old.trigger) continue;
        ColliderRec* a = old.a;
        ColliderRec* b = old.b;
        events.push_back({Event::TriggerExit, Receivers(a), RefOf(*a->collider), RefOf(*b->collider), {}});
        events.push_back({Event::TriggerExit, Receivers(b), RefOf(*b->collider), RefOf(*a->collider), {}});
    }
}

// The collision as `self` sees it, from the contact points [first, end) of one pair.
Event CollisionEvent(ColliderRec* self, ColliderRec* other, const Entry* first, const Entry* end) {
    Event ev{Event::CollisionEnter, Receivers(self), RefOf(*self->collider), RefOf(*other->collider), {}};
    Collision& c = ev.collision;
    c.collider = ev.other;
    if (other->owner) c.rigidbody = RefOf(*other->owner->rb);
    c.thisCollider = ev.self;
    for (const Entry* e = first; e != end; ++e) {
        bool selfIsA = e->a == self;
        Vec3 n = FromBt(e->point->m_normalWorldOnB);
        if (!selfIsA) n = -n;
        Vec3 p = (FromBt(e->point->getPositionWorldOnA()) + FromBt(e->point->getPositionWorldOnB())) * 0.5f;
        ContactPoint cp;
        cp.point = p;
        cp.normal = n;
        cp.separation = e->point->getDistance();
        cp.thisCollider = RefOf(*(selfIsA ? e->a : e->b)->collider);
        cp.otherCollider = RefOf(*(selfIsA ? e->b : e->a)->collider);
        c.contacts.push_back(std::move(cp));
        c.impulse += n * e->point->getAppliedImpulse();
    }
    const Vec3& p0 = c.contacts.front().point;
    c.relativeVelocity = PreVelocityAt(Mover(other), p0) - PreVelocityAt(Mover(self), p0);
    return ev;
}

// Pairs touching now that did not after the last step: trigger enters, or collision enters with their
// contact points, for each side.
void AddEnters(const std::vector<PhysicsWorld::Impl::Touch>& before, const std::vector<Entry>& entries,
               std::vector<Event>& events) {
    size_t k = 0;
    for (size_t i = 0; i < entries.size();) {
        size_t end = i;
        while (end < entries.size() && entries[end].key == entries[i].key) ++end;
        uint64_t key = entries[i].key;
        while (k < before.size() && before[k].key < key) ++k;
        bool known = k < before.size() && before[k].key == key;
        const Entry& first = entries[i];
        if (!known && first.trigger) {
            events.push_back({Event::TriggerEnter,
                              Receivers(first.a),
                              RefOf(*first.a->collider),
                              RefOf(*first.b->collider),
                              {}});
            events.push_back({Event::TriggerEnter,
                              Receivers(first.b),
                              RefOf(*first.b->collider),
                              RefOf(*first.a->collider),
                              {}});
        } else if (!known) {
            events.push_back(CollisionEvent(first.a, first.b, &entries[i], entries.data() + end));
            events.push_back(CollisionEvent(first.b, first.a, &entries[i], entries.data() + end));
        }
        i = end;
    }
}

void Deliver(std::vector<Event>& events) {
    // Exits first, so a collider passing from one zone into the next leaves before it enters.
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        return (x.kind == Event::TriggerExit) > (y.kind == Event::TriggerExit);
    });
    for (Event& ev : events) {
        Collider* self = ev.self.Get();
        Collider* other = ev.other.Get();
        // A collider that left the simulation during an earlier handler reports nothing more.
        if (!self || !other || !PhysicsWorld::Impl::InSimulation(*self) ||
            !PhysicsWorld::Impl::InSimulation(*other))
            continue;
        switch (ev.kind) {
            case Event::TriggerExit:
                ForEachComponent(ev.receivers, [other](Component& c) { c.OnTriggerExit(*other); });
                break;
            case Event::TriggerEnter:
                ForEachComponent(ev.receivers, [other](Component& c) { c.OnTriggerEnter(*other); });
                break;
            case Event::CollisionEnter:
                ForEachComponent(ev.receivers, [&ev](Component& c) { c.OnCollisionEnter(ev.collision); });
                break;
        }
    }
}

}  // namespace

void PhysicsWorld::Impl::ProcessContacts() {
    ForgetRemovedPairs();
    std::vector<Entry> entries = GatherContacts(*this);
    std::vector<Touch> now;
    now.reserve(entries.size());
    for (const Entry& e : entries)
        if (now.empty() || now.back().key != e.key) now.push_back({e.key, e.trigger, e.a, e.b});
    std::vector<Event> events;
    AddExits(touching, now, events);
    AddEnters(touching, entries, events);
    touching = std::move(now);
    Deliver(events);
}

Entity* Collision::entity() const {
    Collider* c = collider.Get();
    return c ? &c->entity() : nullptr;
}

}  // namespace th

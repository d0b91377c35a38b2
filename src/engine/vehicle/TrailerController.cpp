/*
 * Runs the trailer's wheels each fixed step: rays are cast first to find which wheels touch the
 * ground, then suspension and brake forces are applied using those counts. Braking comes from the
 * tractor, found through the coupling joint, so an unhitched trailer has no brake force. Start
 * must mount the wheels before the steps use them; Update only poses them for display.
 */
#include "engine/vehicle/TrailerController.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/CouplingJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleWheel.h"

namespace th {

void TrailerController::Start() {
    wheels_.clear();
    for (VehicleWheel* w : entity().GetComponentsInChildren<VehicleWheel>()) {
        w->Mount(entity());
        wheels_.push_back(RefOf(*w));
    }
    FindTractor();
}

// Links both ways: the truck is remembered here and is told of this trailer's body. Without a
// joint, a connected body or a VehicleController on it, tractor_ becomes empty, and FixedUpdate
// tries again on each step.
void TrailerController::FindTractor() {
    auto* joint = entity().GetComponent<CouplingJoint>();
    Rigidbody* other = joint ? joint->connectedBody.Get() : nullptr;
    auto* vc = other ? other->entity().GetComponent<VehicleController>() : nullptr;
    tractor_ = vc ? RefOf(*vc) : Ref<VehicleController>();
    if (vc) vc->SetTrailer(entity().GetComponent<Rigidbody>());
}

void TrailerController::FixedUpdate() {
    auto* rb = entity().GetComponent<Rigidbody>();
    std::erase_if(wheels_, [](const Ref<VehicleWheel>& w) { return !w; });
    if (!rb || wheels_.empty()) return;
    if (!tractor_) FindTractor();
    VehicleController* truck = tractor_.Get();
    float dt = engine().time().fixedDeltaTime;
    PhysicsWorld& world = scene().Service<PhysicsWorld>();
    CastFilter filter;
    filter.mask = LayerCollisionMask(entity().layer());
    filter.hitTriggers = false;
    filter.ignore[0] = rb;
    if (truck) filter.ignore[1] = truck->entity().GetComponent<Rigidbody>();
    filter.syncTransforms = false;
    int braked = 0, grounded = 0;
    // Casting is a pass of its own because the brake share of each wheel depends on how many
    // braked wheels are grounded.
    for (const auto& ref : wheels_)
        if (VehicleWheel* w = ref.Get(); w && w->Cast(world, *rb, filter)) {
            ++grounded;
            if (w->brake) ++braked;
        }
    // Asleep with the truck it is hitched to (or alone, unhitched): its springs need not push.
    if (rb->IsSleeping()) return;
    float mass = rb->totalMass();
    float brakeTotal = truck ? truck->brake() * truck->BrakeDeceleration() * brakeShare * mass : 0;
    // With the truck held at a standstill, the trailer holds too.
    bool hold = truck && truck->holding();
    // The mass is split over all wheels, grounded or not, so a wheel's sprung share stays the same
    // when another lifts.
    float sprung = mass / float(wheels_.size());
    for (const auto& ref : wheels_) {
        VehicleWheel* w = ref.Get();
        if (!w) continue;
        float b = 0;
        if (w->isGrounded() && w->brake) {
            // The total is kept while wheels lift: 40000 over four grounded braked wheels is 10000
            // each, over two it is 20000.
            if (braked) b += brakeTotal / float(braked);
            if (hold) b += mass * 20;
        }
        w->ApplyForces(*rb, sprung, 0, b, dt, rollInfluence, grounded);
    }
}

void TrailerController::Update() {
    float dt = engine().time().deltaTime;
    for (const auto& ref : wheels_)
        if (VehicleWheel* w = ref.Get()) w->UpdatePose(entity(), dt);
}

void TrailerController::Register(TypeRegistry& types) {
    types.Register<TrailerController>("TrailerController")
        .Field("brakeShare", &TrailerController::brakeShare)
        .Field("rollInfluence", &TrailerController::rollInfluence);
}

}  // namespace th

/*
 * Turns pedals and steering into forces on a Rigidbody carried by ray-cast wheels. Start mounts
 * the wheels and measures the wheelbase. Each fixed step then settles pedals and steering, casts
 * the wheels, steps the drivetrain and applies forces last, because drive and braking are split by
 * the contact counts of that same step. The pedal, steering and speed fields written along the way
 * are what later stages and outside readers such as a trailer see. Update poses the wheels for
 * drawing and applies no force.
 */
#include "engine/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleTouchInput.h"
#include "engine/vehicle/VehicleWheel.h"

namespace th {

namespace {

// Maps a 0 to 100 rating to 0 to 1 and clamps values outside, so the Lerp ranges below are hard
// limits. A rating of 50 gives 1275 N·m, 86 km/h, a final drive of 4.3 and 5.75 m/s² of braking.
float Rating(float r) {
    return Clamp01(r / 100.0f);
}

// Below this forward speed (m/s) a backward pedal stops braking and starts reversing.
constexpr float kStandstill = 0.8f;
constexpr float kAirDensity = 1.2f;

}  // namespace

float VehicleController::PeakTorque() const {
    return Lerp(250, 2300, Rating(motorRating));
}
float VehicleController::MaxSpeedKmh() const {
    return Lerp(68, 104, Rating(motorRating));
}
float VehicleController::FinalDrive() const {
    return Lerp(3.4f, 5.2f, Rating(accelerationRating));
}
float VehicleController::BrakeDeceleration() const {
    return Lerp(3.5f, 8.0f, Rating(brakeRating));
}

// Pushes the current settings into the drivetrain. It runs at Start, when a wheel is lost and when
// a rating changes; a new gearRatios or shiftTime alone waits for the next of these.
void VehicleController::Configure() {
    Drivetrain::Settings s;
    s.peakTorque = PeakTorque();
    s.idleRpm = idleRpm;
    s.maxRpm = maxRpm;
    s.gears = gearRatios;
    s.reverseRatio = reverseRatio;
    s.shiftTime = std::max(0.0f, shiftTime);
    s.finalDrive = FinalDrive();
    float r = 0;
    int driven = 0;
    for (const auto& ref : wheels_)
        if (VehicleWheel* w = ref.Get(); w && w->drive) {
            r += w->radius;
            ++driven;
        }
    // With no driven wheel there is nothing to average, so a stand-by radius avoids dividing by
    // zero.
    s.wheelRadius = driven ? r / float(driven) : 0.5f;
    drivetrain_.Configure(s);
    configuredFor_[0] = motorRating;
    configuredFor_[1] = accelerationRating;
    configuredFor_[2] = brakeRating;
}

// Mount takes a wheel's present pose as its fully extended position, so it has to run before
// UpdatePose first moves the wheel.
void VehicleController::Start() {
    wheels_.clear();
    for (VehicleWheel* w : entity().GetComponentsInChildren<VehicleWheel>()) {
        w->Mount(entity());
        wheels_.push_back(RefOf(*w));
    }
    float steered = 0, driven = 0;
    int nSteered = 0, nDriven = 0;
    for (const auto& ref : wheels_) {
        const VehicleWheel* w = ref.Get();
        if (!w) continue;
        float z = transform().InverseTransformPoint(w->transform().position()).z;
        if (w->steer) {
            steered += z;
            ++nSteered;
        }
        if (w->drive) {
            driven += z;
            ++nDriven;
        }
    }
    // Distance between the mean positions of both groups along the truck: steered wheels at z 2.5
    // and driven ones at -1.5 give 4 m. If either group is empty it stays 0, which turns off the
    // lateral limit in UpdateSteering.
    wheelbase_ = nSteered && nDriven ? std::fabs(steered / float(nSteered) - driven / float(nDriven)) : 0;
    Configure();
    if (!entity().GetComponent<Rigidbody>())
        LogError("VehicleController on '" + entity().Path() + "' needs a Rigidbody on the same entity");
}

bool VehicleController::PruneWheels() {
    size_t before = wheels_.size();
    std::erase_if(wheels_, [](const Ref<VehicleWheel>& w) { return !w; });
    // The drivetrain gears for the driven wheels' mean radius.
    if (wheels_.size() != before) Configure();
    // False makes FixedUpdate stop early, which keeps ApplyWheelForces from dividing the mass by
    // zero wheels.
    return !wheels_.empty();
}

void VehicleController::SetTrailer(Rigidbody* t) {
    trailer_ = t ? RefOf(*t) : Ref<Rigidbody>();
}

Rigidbody* VehicleController::trailer() const {
    return trailer_.Get();
}

void VehicleController::ReadInput(float& vertical, float& horizontal, bool& handbrake) {
    const Input& in = engine().input();
    vertical = in.GetAxis("Vertical");
    horizontal = in.GetAxis("Horizontal");
    handbrake = in.GetKey("Space");
    // The touch controls live on the HUD, not on the truck; look for them now and then until found.
    if (!touch_ && touchLookup_-- <= 0) {
        if (auto* t = scene().FindObjectOfType<VehicleTouchInput>()) touch_ = RefOf(*t);
        // Thirty steps pass between searches, sparing a scene-wide lookup each step. The search
        // resumes if the control found earlier is destroyed.
        touchLookup_ = 30;
    }
    if (VehicleTouchInput* t = touch_.Get(); t && t->isActiveAndEnabled()) {
        vertical += t->vertical();
        horizontal += t->steer();
        handbrake = handbrake || t->handbrake();
    }
    // Clamped after adding, so key and touch pedal pressed together still give 1, and gas on one
    // against brake on the other cancels out.
    vertical = Clamp(vertical, -1, 1);
    horizontal = Clamp(horizontal, -1, 1);
}

// reverse_ latches the travel direction, and only a pedal against it at low speed flips it. With a
// full backward pedal at 5 m/s the truck brakes; once at 0.8 m/s or less the same pedal becomes
// reverse throttle. Releasing the pedal keeps the direction.
float VehicleController::UpdatePedals(float vertical, float forwardSpeed, float dt) {
    float throttleWanted = 0, brake = 0;
    if (!reverse_) {
        if (vertical > 0) {
            throttleWanted = vertical;
        } else if (vertical < 0) {
            if (forwardSpeed > kStandstill) {
                brake = -vertical;
            } else {
                reverse_ = true;
                throttleWanted = -vertical;
            }
        }
    } else {
        if (vertical < 0) {
            throttleWanted = -vertical;
        } else if (vertical > 0) {
            if (forwardSpeed < -kStandstill) {
                brake = vertical;
            } else {
                reverse_ = false;
                throttleWanted = vertical;
            }
        }
    }
    // Throttle rises at a rate set by the acceleration rating and drops at once.
    float rise = Lerp(1.5f, 5.0f, Rating(accelerationRating)) * dt;
    // At rating 50 the rise is 3.25 per second, so full throttle takes about 0.3 s.
    throttle_ = throttleWanted > throttle_ ? std::min(throttleWanted, throttle_ + rise) : throttleWanted;
    brake_ = brake;
    // Standing still with no pedal pressed, the brakes hold the truck (also on a slope).
    holding_ = vertical == 0 && std::fabs(forwardSpeed) < 0.5f;
    // The governor eases off the throttle over the last 3 km/h before the top speed.
    float limit = reverse_ ? reverseSpeedKmh : MaxSpeedKmh();
    // With a limit of 86 km/h, 84.5 km/h halves the result. throttle_ itself keeps the ungoverned
    // value, so the governor never sets off the engine braking that depends on throttle_ being 0.
    return throttle_ * Clamp01((limit - std::fabs(speedKmh_)) / 3.0f);
}

void VehicleController::UpdateSteering(float horizontal, float dt) {
    steer_ = horizontal;
    float steerLimit = maxSteerAngle * Lerp(1.0f, 0.4f, std::fabs(speedKmh_) / 80.0f);
    // Inverts the turning geometry: lateral acceleration is v² · tan(angle) / wheelbase. With a
    // limit of 3 and a 4 m wheelbase, 10 m/s allows about 6.8° and 20 m/s about 3.4°. The v > 1
    // test keeps the division away from zero speed.
    if (float v = std::fabs(speedKmh_) / 3.6f; steerLateralLimit > 0 && wheelbase_ > 0 && v > 1) {
        float lateral = steerLateralLimit * v / 10.0f;
        steerLimit = std::min(steerLimit, std::atan(lateral * wheelbase_ / (v * v)) * kRad2Deg);
    }
    float target = horizontal * steerLimit;
    float step = steerSpeed * dt;
    // Moves toward the target by at most one step: 80° per second over 0.02 s is 1.6°.
    steerAngle_ += Clamp(target - steerAngle_, -step, step);
}

// Aims and casts every wheel, counting contacts for ApplyWheelForces. The rays skip the truck's
// own body and the hitched trailer, so neither is taken for ground.
VehicleController::Contacts VehicleController::CastWheels(PhysicsWorld& world, Rigidbody& body) {
    CastFilter filter;
    filter.mask = LayerCollisionMask(entity().layer());
    filter.hitTriggers = false;
    filter.ignore[0] = &body;
    filter.ignore[1] = trailer_.Get();
    filter.syncTransforms = false;
    Contacts c;
    for (const auto& ref : wheels_) {
        VehicleWheel* w = ref.Get();
        if (!w) continue;
        w->SetSteerAngle(w->steer ? steerAngle_ : 0);
        if (!w->Cast(world, body, filter)) continue;
        ++c.grounded;
        if (w->drive) {
            ++c.driven;
            // Cast does not refresh this speed; it is the one ApplyForces stored last time.
            c.wheelSpeed += w->forwardSpeed();
        }
        if (w->brake) ++c.braked;
    }
    if (c.driven) c.wheelSpeed /= float(c.driven);
    return c;
}

void VehicleController::ApplyWheelForces(Rigidbody& body, const Contacts& c, float drive, float dt) {
    float mass = body.totalMass();
    // Braking is a total in newtons, shared below among the grounded braked wheels. A 10000 kg
    // truck at 5.75 m/s² needs 57500 N: 14375 N on each of four wheels, or 28750 N on each of two.
    float brakeTotal = brake_ * mass * BrakeDeceleration();
    // Lifting off the pedal lets the engine hold back a little.
    float engineBrake = throttle_ == 0 ? 0.02f * mass * 9.81f : 0;
    // Divided by all wheels, airborne ones included, so spring stiffness does not jump when a
    // wheel lifts.
    float sprung = mass / float(wheels_.size());
    for (const auto& ref : wheels_) {
        VehicleWheel* w = ref.Get();
        if (!w) continue;
        if (!w->isGrounded()) {
            // Applies no force in the air, but updates the wheel's forward speed so that it keeps
            // turning with the body's motion.
            w->ApplyForces(body, sprung, 0, 0, dt, rollInfluence, c.grounded);
            continue;
        }
        float d = w->drive && c.driven ? drive / float(c.driven) : 0;
        float b = 0;
        if (w->brake && c.braked) b += (brakeTotal + engineBrake) / float(c.braked);
        // Locked: only the tyre's grip limits it.
        if ((handbrake_ && w->handbrake) || holding_) b += mass * 20;
        // ApplyForces caps braking at what would stop the wheel within this step, so an oversized
        // brake force holds the truck without pushing it backward.
        w->ApplyForces(body, sprung, d, b, dt, rollInfluence, c.grounded);
    }
}

void VehicleController::FixedUpdate() {
    auto* rb = entity().GetComponent<Rigidbody>();
    if (!rb || !PruneWheels()) return;
    if (configuredFor_[0] != motorRating || configuredFor_[1] != accelerationRating ||
        configuredFor_[2] != brakeRating)
        Configure();
    float dt = engine().time().fixedDeltaTime;
    Vec3 v = rb->velocity();
    float forwardSpeed = Vec3::Dot(v, transform().forward());
    speedKmh_ = forwardSpeed * 3.6f;

    float vertical = 0, horizontal = 0;
    bool hb = false;
    // With input off the zeros stay: the throttle drops, the engine holds back and the brakes hold
    // once nearly stopped.
    if (inputEnabled) ReadInput(vertical, horizontal, hb);
    handbrake_ = hb;
    float governed = UpdatePedals(vertical, forwardSpeed, dt);
    UpdateSteering(horizontal, dt);

    Contacts contacts = CastWheels(scene().Service<PhysicsWorld>(), *rb);
    // With no driven wheel on the ground, the truck's own speed stands in, so the drivetrain does
    // not see a sudden zero.
    float wheelSpeed = contacts.driven ? contacts.wheelSpeed : forwardSpeed;
    float drive = drivetrain_.Step(wheelSpeed, governed, reverse_, dt);
    // A truck standing still long enough falls asleep with whatever rests against it; it stays asleep,
    // costing nothing, until a pedal asks it to move or something wakes it.
    if (vertical == 0 && rb->IsSleeping()) return;
    ApplyWheelForces(*rb, contacts, drive, dt);
    // Drag grows with the square of speed and opposes the whole velocity: 20 m/s with a dragArea
    // of 6 gives 1440 N.
    if (float s = v.Magnitude(); s > 0.1f) rb->AddForce(v * (-0.5f * kAirDensity * dragArea * s));
}

void VehicleController::Update() {
    float dt = engine().time().deltaTime;
    for (const auto& ref : wheels_)
        if (VehicleWheel* w = ref.Get()) w->UpdatePose(entity(), dt);
}

int VehicleController::AddCollisionListener(Component& owner, CollisionListener listener) {
    // Ids count up and are not reused on removal, so an old id cannot remove a newer listener.
    int id = nextListener_++;
    listeners_.push_back({id, RefOf(owner), std::move(listener)});
    return id;
}

void VehicleController::RemoveCollisionListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void VehicleController::OnCollisionEnter(const Collision& collision) {
    std::erase_if(listeners_, [](const Listener& l) { return !l.owner; });
    // A listener may add or remove listeners; call a copy.
    std::vector<Listener> now = listeners_;
    // The owner is tested again because an earlier listener may have ended it. A listener removed
    // during this pass is still called from the copy; one added hears the next collision.
    for (auto& l : now)
        if (l.owner) l.fn(collision);
}

void VehicleController::Register(TypeRegistry& types) {
    types.Register<VehicleController>("VehicleController")
        .Field("motorRating", &VehicleController::motorRating)
        .Field("accelerationRating", &VehicleController::accelerationRating)
        .Field("brakeRating", &VehicleController::brakeRating)
        .Field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .Field("steerLateralLimit", &VehicleController::steerLateralLimit)
        .Field("steerSpeed", &VehicleController::steerSpeed)
        .Field("rollInfluence", &VehicleController::rollInfluence)
        .Field("dragArea", &VehicleController::dragArea)
        .Field("reverseSpeedKmh", &VehicleController::reverseSpeedKmh)
        .Field("idleRpm", &VehicleController::idleRpm)
        .Field("maxRpm", &VehicleController::maxRpm)
        .Field("gearRatios", &VehicleController::gearRatios)
        .Field("reverseRatio", &VehicleController::reverseRatio)
        .Field("shiftTime", &VehicleController::shiftTime)
        .Field("inputEnabled", &VehicleController::inputEnabled)
        .State("speedKmh", &VehicleController::speedKmh_)
        .State("throttle", &VehicleController::throttle_)
        .State("reversing", &VehicleController::reverse_);
}

}  // namespace th

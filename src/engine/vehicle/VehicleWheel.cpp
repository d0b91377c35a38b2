#include "engine/vehicle/VehicleWheel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace th {

namespace {
// Rolling resistance of a truck tyre, as a share of its load.
constexpr float kRollingResistance = 0.012f;
}  // namespace

void VehicleWheel::Mount(const Entity& bodyEntity) {
    const Transform& b = bodyEntity.transform();
    const Transform& w = transform();
    Quat inv = b.rotation().Inverse();
    Vec3 centre = inv * (w.position() - b.position());
    mountRotation_ = (inv * w.rotation()).Normalized();
    mount_ = centre + mountRotation_ * Vec3::Up() * suspensionDistance;
    mounted_ = true;
}

bool VehicleWheel::Cast(PhysicsWorld& world, const Rigidbody& body, const CastFilter& filter) {
    if (!mounted_) Mount(body.entity());
    const Transform& b = body.transform();
    Quat rot = b.rotation() * mountRotation_;
    Vec3 up = rot * Vec3::Up();
    Vec3 from = b.position() + b.rotation() * mount_;
    float reach = suspensionDistance + radius;
    RaycastHit hit;
    // A surface the suspension cannot press on (a wall, the ground beside a truck lying on its side) is no
    // ground for the tyre.
    grounded_ = world.Raycast(from, -up, hit, reach, filter) && Vec3::Dot(hit.normal, up) > 0.3f;
    if (!grounded_) {
        compression_ = rawCompression_ = 0;
        load_ = 0;
        return false;
    }
    rawCompression_ = reach - hit.distance;
    compression_ = Clamp(rawCompression_, 0, suspensionDistance);
    contactPoint_ = hit.point;
    contactNormal_ = hit.normal;
    return true;
}

void VehicleWheel::ApplyForces(Rigidbody& body, float sprungMass, float driveForce, float brakeForce,
                               float dt, float rollInfluence, int groundedWheels) {
    const Transform& b = body.transform();
    Quat rot = b.rotation() * mountRotation_;
    Vec3 up = rot * Vec3::Up();
    Vec3 pointVelocity = body.GetPointVelocity(contactPoint_);
    if (!grounded_) {
        forwardSpeed_ =
            Vec3::Dot(pointVelocity, rot * Quat::AngleAxis(steerAngle_, Vec3::Up()) * Vec3::Forward());
        return;
    }
    float omega = 2 * kPi * suspensionFrequency;
    float k = sprungMass * omega * omega;
    float damping = 2 * dampingRatio * std::sqrt(k * sprungMass);
    float spring = k * compression_ - damping * Vec3::Dot(pointVelocity, up);
    // Past the end of the travel the tyre and the bump stop take the load: much stiffer.
    if (rawCompression_ > suspensionDistance) spring += 6 * k * (rawCompression_ - suspensionDistance);
    load_ = std::max(0.0f, spring);

    Vec3 n = contactNormal_;
    Vec3 heading = rot * Quat::AngleAxis(steerAngle_, Vec3::Up()) * Vec3::Forward();
    Vec3 forward = (heading - n * Vec3::Dot(heading, n)).Normalized();
    if (forward.SqrMagnitude() == 0) forward = heading;
    Vec3 side = Vec3::Cross(n, forward).Normalized();
    float vLong = Vec3::Dot(pointVelocity, forward);
    float vLat = Vec3::Dot(pointVelocity, side);
    forwardSpeed_ = vLong;

    // Forces that would stop the tyre's slide (sideways) or roll (along) in one step. Each grounded wheel
    // takes its share of the body's effective mass at the contact: with a fixed share, a trailer hinged at
    // its kingpin would be pushed back and forth every step.
    float share = 1.0f / float(std::max(1, groundedWheels));
    Vec3 at = contactPoint_ +
              up * (Vec3::Dot(body.worldCenterOfMass() - contactPoint_, up) * Clamp01(rollInfluence));
    float stopForce = vLong * body.GetEffectiveMass(at, forward) * share / dt;
    float lateral = -vLat * body.GetEffectiveMass(at, side) * share / dt * Clamp01(lateralGrip);
    float longitudinal = driveForce;
    if (brakeForce > 0) longitudinal -= Clamp(stopForce, -brakeForce, brakeForce);
    float rolling = kRollingResistance * load_;
    longitudinal -= Clamp(stopForce, -rolling, rolling);
    float limit = std::max(0.0f, friction) * load_;
    float total = std::sqrt(lateral * lateral + longitudinal * longitudinal);
    if (total > limit && total > 0) {
        lateral *= limit / total;
        longitudinal *= limit / total;
    }
    body.AddForceAtPosition(up * load_, contactPoint_);
    body.AddForceAtPosition(side * lateral + forward * longitudinal, at);
}

void VehicleWheel::UpdatePose(const Entity& bodyEntity, float dt) {
    if (!mounted_) return;
    spin_ = Repeat360(spin_ + forwardSpeed_ / std::max(radius, 0.05f) * kRad2Deg * dt);
    Vec3 down = mountRotation_ * Vec3::Down();
    Vec3 centre = mount_ + down * (suspensionDistance - compression_);
    Transform& t = entity().transform();
    Quat local =
        mountRotation_ * Quat::AngleAxis(steerAngle_, Vec3::Up()) * Quat::AngleAxis(spin_, Vec3::Right());
    const Transform& b = bodyEntity.transform();
    t.SetPositionAndRotation(b.position() + b.rotation() * centre, b.rotation() * local);
}

void VehicleWheel::Register(TypeRegistry& types) {
    types.Register<VehicleWheel>("VehicleWheel")
        .Field("radius", &VehicleWheel::radius)
        .Field("suspensionDistance", &VehicleWheel::suspensionDistance)
        .Field("suspensionFrequency", &VehicleWheel::suspensionFrequency)
        .Field("dampingRatio", &VehicleWheel::dampingRatio)
        .Field("friction", &VehicleWheel::friction)
        .Field("lateralGrip", &VehicleWheel::lateralGrip)
        .Field("steer", &VehicleWheel::steer)
        .Field("drive", &VehicleWheel::drive)
        .Field("brake", &VehicleWheel::brake)
        .Field("handbrake", &VehicleWheel::handbrake)
        .State("steerAngle", &VehicleWheel::steerAngle_)
        .State("compression", &VehicleWheel::compression_);
}

}  // namespace th

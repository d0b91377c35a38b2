#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/ScenarioRunner.h"
#include "engine/core/Engine.h"
#include "engine/physics/Terrain.h"
#include "engine/ui/UiScript.h"
#include "game/run/CanvasControl.h"
#include "game/run/MissionRoute.h"
#include "game/state/Keys.h"
#include "game/world/TreeExplosion.h"

namespace th {

namespace {

// Driving constants, tuned on the game's trucks: steering saturates at this heading error ...
constexpr float kFullSteerDegrees = 28;
// ... the look-ahead grows with speed ...
constexpr float kLookAheadBase = 6, kLookAheadPerSpeed = 0.6f, kLookAheadMax = 18;
// ... bends ahead are looked for this far ...
constexpr float kBendWindow = 40;
// ... and slow the truck to this speed for a 90° bend.
constexpr float kBendSpeed = 5;
// Deceleration planned for the stop at the route's end (m/s²), and the creep speed there.
constexpr float kStopDeceleration = 1.0f, kCreepSpeed = 2.5f;
// Below this the truck counts as standing (m/s).
constexpr float kStandingSpeed = 0.3f;
// Seconds at full throttle without moving before backing up, and how long to back up.
constexpr float kStuckSeconds = 3, kReverseSeconds = 2;
constexpr float kPedalRate = 0.5f;
// A solid tree this far ahead (metres, at most the blast's reach) and this near the truck's line counts
// as blocking the way; after a blast the next one waits a moment, so that the trunks can fall.
constexpr float kBlockedAhead = 14, kBlockedSide = 5.5f, kBlastPause = 1;

float Flat(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}
Vec3 Ground(const Vec3& v) {
    return {v.x, 0, v.z};
}

float HeadingDegrees(const Vec3& d) {
    return std::atan2(d.x, d.z) * kRad2Deg;
}

float AngleDiff(float a, float b) {
    float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
    return d;
}

}  // namespace

const char* Autopilot::StatusName(Status s) {
    switch (s) {
        case Status::Waiting:
            return "waiting";
        case Status::Driving:
            return "driving";
        case Status::Parking:
            return "parking";
        case Status::Delivered:
            return "delivered";
        case Status::Lost:
            return "lost";
        case Status::Blocked:
            return "blocked";
    }
    return "?";
}

void Autopilot::Release() {
    engine_.input().SetAxis("Vertical", 0);
    engine_.input().SetAxis("Horizontal", 0);
    if (fireHeld_) engine_.input().SetKey("Fire1", false);
    fireHeld_ = false;
}

void Autopilot::Reset() {
    segment_ = 0;
    havePosition_ = false;
    speed_ = 0;
    stuckSeconds_ = 0;
    reverseSeconds_ = 0;
    fireHeld_ = false;
    blastCooldown_ = 0;
    blasts_ = 0;
}

bool Autopilot::BlockedAhead(Scene& scene, const Vec3& position, const Vec3& forward) const {
    const TreeExplosion* blaster = scene.FindObjectOfType<TreeExplosion>();
    const Terrain* terrain = Terrain::Active(scene);
    if (!blaster || !terrain) return false;
    // Hung on the truck half a second in; before that a blast would go off at the start.
    if ((blaster->transform().position() - position).SqrMagnitude() > 100) return false;
    const float reach = std::min(kBlockedAhead, blaster->BlastRange * 0.8f);
    const Vec3 corner = terrain->transform().position();
    for (const TreeInstance& t : terrain->treeInstances()) {
        size_t kind = size_t(std::max(t.prototypeIndex, 0));
        if (kind >= terrain->treePrototypes.size() || terrain->treePrototypes[kind].colliderRadius <= 0)
            continue;
        Vec3 offset = Ground(corner + Vec3::Scale(t.position, terrain->size) - position);
        float ahead = Vec3::Dot(offset, forward);
        float side = std::fabs(offset.x * forward.z - offset.z * forward.x);
        if (ahead > 0 && ahead < reach && side < kBlockedSide) return true;
    }
    return false;
}

bool Autopilot::Brake() {
    Input& input = engine_.input();
    input.SetAxis("Horizontal", 0);
    pedal_ = 0;
    if (std::fabs(speed_) < kStandingSpeed) {
        input.SetAxis("Vertical", 0);
        return true;
    }
    // Gently against the motion (a hard stop throws the load); never so long that it turns into
    // reversing.
    float brake = Clamp(std::fabs(speed_) * 0.3f, 0.15f, 0.6f);
    input.SetAxis("Vertical", speed_ > 0 ? -brake : brake);
    return false;
}

Autopilot::Aim Autopilot::AimAlongRoute(const MissionRoute& route, const Vec3& position, float lookAhead) {
    const auto& p = route.points;
    const size_t last = p.size() - 1;
    // The closest point on the next few segments; progress only moves forward, so a route that passes
    // near itself does not send the truck back.
    size_t best = segment_;
    float bestT = 0, bestDist = 1e30f;
    for (size_t i = segment_; i < last && i < segment_ + 4; ++i) {
        Vec3 a = Ground(p[i]), b = Ground(p[i + 1]), q = Ground(position);
        Vec3 ab = b - a;
        float len2 = Vec3::Dot(ab, ab);
        float t = len2 > 1e-6f ? Clamp01(Vec3::Dot(q - a, ab) / len2) : 0;
        float d = (a + ab * t - q).SqrMagnitude();
        if (d < bestDist) {
            bestDist = d;
            best = i;
            bestT = t;
        }
    }
    segment_ = best;

    Aim aim;
    // Walk the look-ahead distance along the route from the closest point.
    float along = Flat(p[best + 1] - p[best]) * (1 - bestT);
    size_t i = best;
    Vec3 from = p[best] + (p[best + 1] - p[best]) * bestT;
    float left = lookAhead;
    aim.target = p[last];
    while (true) {
        float seg = Flat(p[i + 1] - from);
        if (left <= seg && seg > 1e-4f) {
            aim.target = from + (p[i + 1] - from) * (left / seg);
            break;
        }
        left -= seg;
        if (++i >= last) break;
        from = p[i];
    }
    aim.remaining = along;
    for (size_t k = best + 1; k < last; ++k) aim.remaining += Flat(p[k + 1] - p[k]);

    // The sharpest heading change within the bend window ahead.
    float heading = HeadingDegrees(p[best + 1] - p[best]);
    float reach = along;
    for (size_t k = best + 1; k < last && reach < kBendWindow; ++k) {
        float next = HeadingDegrees(p[k + 1] - p[k]);
        aim.bend = std::max(aim.bend, std::fabs(AngleDiff(next, heading)));
        reach += Flat(p[k + 1] - p[k]);
    }
    return aim;
}

Autopilot::Status Autopilot::Step(float dt) {
    Scene* scene = engine_.scene();
    MissionRoute* route = scene ? scene->FindObjectOfType<MissionRoute>() : nullptr;
    CanvasControl* control = scene ? scene->FindObjectOfType<CanvasControl>() : nullptr;
    if (!route || !control || route->points.size() < 2) {
        Release();
        return Status::Waiting;
    }
    if (!route_.Is(route)) {
        route_ = RefOf(*route);
        Reset();
    }
    if (control->IsDelivered()) {
        Release();
        return Status::Delivered;
    }
    if (control->IsLost()) {
        Release();
        return Status::Lost;
    }
    Entity* truck = scene->FindWithTag(tags::kVehicle);
    if (!truck) {
        Release();
        return Status::Waiting;
    }
    const Transform& t = truck->transform();
    Vec3 position = t.position();
    Vec3 forward = Ground(t.forward()).Normalized();
    if (havePosition_ && dt > 0) speed_ = Vec3::Dot((position - lastPosition_) / dt, forward);
    lastPosition_ = position;
    havePosition_ = true;

    Input& input = engine_.input();
    // "Fire1" goes down for one frame: let go of it before anything else.
    blastCooldown_ -= dt;
    if (fireHeld_) {
        input.SetKey("Fire1", false);
        fireHeld_ = false;
    } else if (blastCooldown_ <= 0 && BlockedAhead(*scene, position, forward)) {
        if (stopWhenBlocked_) return Brake() ? Status::Blocked : Status::Driving;
        input.SetKey("Fire1", true);
        fireHeld_ = true;
        blastCooldown_ = kBlastPause;
        engine_.log().Info("autopilot: blast " + std::to_string(++blasts_));
    }
    Entity* park = control->ParkButton.Get();
    if (park && park->activeInHierarchy()) {
        if (Brake()) {
            PressButton(*park);
            return control->IsDelivered() ? Status::Delivered : Status::Parking;
        }
        return Status::Parking;
    }

    float lookAhead = std::min(kLookAheadMax, kLookAheadBase + kLookAheadPerSpeed * std::fabs(speed_));
    Aim aim = AimAlongRoute(*route, position, lookAhead);
    Vec3 local = t.InverseTransformDirection(aim.target - position);
    float error = std::atan2(local.x, local.z) * kRad2Deg;
    float steer = Clamp(error / kFullSteerDegrees, -1, 1);

    float target = route->cruiseSpeed;
    target = std::min(target, LerpUnclamped(route->cruiseSpeed, kBendSpeed, Clamp01(aim.bend / 90.0f)));
    target = std::min(target, std::max(kCreepSpeed, std::sqrt(2 * kStopDeceleration * aim.remaining)));
    float throttle;
    if (speed_ > target + 0.5f)
        throttle = -Clamp((speed_ - target) * 0.5f, 0.2f, 1.0f);
    else
        throttle = Clamp((target - speed_) * 0.5f + 0.25f, 0, 1);

    // Stuck against something: back up for a moment with the wheels turned the other way.
    if (reverseSeconds_ > 0) {
        reverseSeconds_ -= dt;
        input.SetAxis("Vertical", -1);
        input.SetAxis("Horizontal", -steer);
        return Status::Driving;
    }
    if (throttle > 0.5f && std::fabs(speed_) < kStandingSpeed)
        stuckSeconds_ += dt;
    else
        stuckSeconds_ = 0;
    if (stuckSeconds_ > kStuckSeconds) {
        stuckSeconds_ = 0;
        reverseSeconds_ = kReverseSeconds;
    }
    // A steady foot: the pedal moves at most kPedalRate a second, so that the load is not jolted.
    if (throttle > pedal_) throttle = std::min(throttle, pedal_ + kPedalRate * dt);
    pedal_ = throttle;
    input.SetAxis("Vertical", throttle);
    input.SetAxis("Horizontal", steer);
    return Status::Driving;
}

void InstallAutopilot(ScenarioRunner& runner, Engine& engine) {
    // "deliver": drive the route and park; done when delivered, failed when lost or out of time.
    // "approach": drive on until solid trees block the way and stop before them.
    // "drive": drive the route for the whole timeout (a tour of the road); failed only when the run is lost.
    runner.autopilot = [&runner, &engine](const std::string& mode, float timeoutSeconds) {
        if (mode != "deliver" && mode != "approach" && mode != "drive")
            throw DataError("unknown autopilot mode \"" + mode + "\" (known: deliver, approach, drive)");
        const bool tour = mode == "drive";
        Autopilot pilot(engine, mode == "approach");
        const float dt = runner.dt();
        const double start = engine.time().time;
        const long frames = std::lround(timeoutSeconds / dt);
        for (long i = 0; i < frames; ++i) {
            Autopilot::Status s = pilot.Step(dt);
            if (s == Autopilot::Status::Delivered || s == Autopilot::Status::Lost ||
                s == Autopilot::Status::Blocked) {
                std::ostringstream msg;
                msg << "autopilot: " << Autopilot::StatusName(s) << " after " << (engine.time().time - start)
                    << " s";
                engine.log().Info(msg.str());
                return s == (mode == "approach" ? Autopilot::Status::Blocked : Autopilot::Status::Delivered);
            }
            if (runner.frame)
                runner.frame(dt);
            else
                engine.Frame(dt);
        }
        pilot.Release();
        return tour;
    };
}

}  // namespace th

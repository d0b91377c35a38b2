#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "VehicleTestSupport.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/vehicle/TrailerController.h"
#include "engine/vehicle/VehicleWheel.h"

using namespace th;
using namespace th::test;

namespace {

// Notes the tags of the colliders entering and leaving the trigger it sits on.
class TriggerLog : public Component {
public:
    std::vector<std::string> entered, left;
    void OnTriggerEnter(Collider& other) override { entered.push_back(other.entity().tag()); }
    void OnTriggerExit(Collider& other) override { left.push_back(other.entity().tag()); }
};

float Wrap180(float a) {
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

class TruckTest : public testing::TestWithParam<const char*> {};

// Every truck, driven flat out on level ground, settles at its governed top speed, and full braking stops
// it within a plausible distance.
TEST_P(TruckTest, FullThrottleReachesTopSpeedAndBrakingStops) {
    Rig rig("ground.json");
    rig.scene().Instantiate(TemplateRef{GetParam()}, {0, 0, -1900}, Quat::Identity());
    rig.Seconds(1);
    VehicleController& c = rig.controller();
    rig.Drive(1);
    float top = 0;
    rig.Seconds(60, [&] { top = std::max(top, c.speedKmh()); });
    float governed = c.MaxSpeedKmh();
    EXPECT_GT(top, 70.0f);
    EXPECT_GT(c.speedKmh(), governed - 6) << "top speed not reached";
    EXPECT_LT(top, governed + 2) << "over the governor";
    EXPECT_EQ(rig.bed().carriedCount(), 15);

    float v0 = c.speedKmh() / 3.6f;
    Vec3 start = rig.truck().transform().position();
    rig.Drive(-1);
    float stopTime = 0;
    while (c.speedKmh() > 0.5f && stopTime < 30) {
        rig.Frames(1);
        stopTime += 1.0f / 60.0f;
    }
    rig.Drive(0);
    float distance = Vec3::Distance(rig.truck().transform().position(), start);
    float decel = v0 / stopTime;
    EXPECT_GT(decel, 2.5f) << "braking too weak: " << stopTime << " s from " << v0 * 3.6f << " km/h";
    EXPECT_LT(decel, 10.0f);
    EXPECT_LT(distance, v0 * v0 / (2 * 2.5f) + 20);
    rig.Seconds(2);
    EXPECT_LT(std::fabs(c.speedKmh()), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Templates, TruckTest, testing::Values("Ranger", "Hauler", "Bison", "Titan"));

TEST(Vehicle, BackwardPedalBrakesThenReverses) {
    Rig rig("ground.json");
    rig.scene().Instantiate(TemplateRef{"Hauler"}, {0, 0, 0}, Quat::Identity());
    rig.Seconds(1);
    VehicleController& c = rig.controller();
    rig.Drive(1);
    rig.Seconds(4);
    ASSERT_GT(c.speedKmh(), 15);
    rig.Drive(-1);
    rig.Seconds(0.5f);
    EXPECT_FALSE(c.reversing());
    EXPECT_GT(c.brake(), 0.9f);
    rig.Seconds(10);
    EXPECT_TRUE(c.reversing());
    EXPECT_EQ(c.gear(), -1);
    EXPECT_LT(c.speedKmh(), -8);
    EXPECT_GT(c.speedKmh(), -c.reverseSpeedKmh - 2);
    // Forward now brakes the reversing truck, then drives it forward again.
    rig.Drive(1);
    rig.Seconds(0.3f);
    EXPECT_TRUE(c.reversing());
    EXPECT_GT(c.brake(), 0.9f);
    rig.Seconds(6);
    EXPECT_FALSE(c.reversing());
    EXPECT_GT(c.speedKmh(), 5);
    // Released and braked to a stop on level ground, the truck is held still.
    rig.Drive(-1);
    while (c.speedKmh() > 0.3f) rig.Frames(1);
    rig.Drive(0);
    rig.Seconds(4);
    EXPECT_LT(std::fabs(c.speedKmh()), 0.2f);
    EXPECT_TRUE(c.holding());
}

// A wheel destroyed while driving (a scene script, a breakdown) is dropped by its controller: the next steps
// drive on the remaining wheels instead of reading the destroyed one.
struct LostWheelCase {
    const char* name;
    const char* wheel;  // path below the Hauler's root
    bool wholeEntity;   // destroy the wheel's entity, or only its VehicleWheel
    bool onTrailer;
};

void PrintTo(const LostWheelCase& c, std::ostream* os) {
    *os << c.name;
}

class LostWheelTest : public testing::TestWithParam<LostWheelCase> {};

TEST_P(LostWheelTest, ControllersDriveOnWithoutTheDestroyedWheel) {
    const LostWheelCase& w = GetParam();
    Rig rig("ground.json");
    Entity& hauler = rig.scene().Instantiate(TemplateRef{"Hauler"}, {0, 0, -300}, Quat::Identity());
    rig.Seconds(1);
    VehicleController& truck = rig.controller();
    TrailerController& trailer = *rig.trailer().GetComponent<TrailerController>();
    size_t truckWheels = truck.wheels().size(), trailerWheels = trailer.wheels().size();
    ASSERT_EQ(truckWheels, 6u);
    ASSERT_EQ(trailerWheels, 4u);
    rig.Drive(1);
    rig.Seconds(2);
    ASSERT_GT(truck.speedKmh(), 8);

    Entity* wheel = hauler.FindChild(w.wheel);
    ASSERT_NE(wheel, nullptr) << w.wheel;
    if (w.wholeEntity)
        rig.scene().Destroy(*wheel);
    else
        rig.scene().Destroy(*wheel->GetComponent<VehicleWheel>());
    rig.Frames(30);
    EXPECT_EQ(truck.wheels().size(), truckWheels - (w.onTrailer ? 0 : 1));
    EXPECT_EQ(trailer.wheels().size(), trailerWheels - (w.onTrailer ? 1 : 0));
    for (const auto& ref : truck.wheels()) EXPECT_TRUE(ref);
    for (const auto& ref : trailer.wheels()) EXPECT_TRUE(ref);
    rig.Seconds(2);
    EXPECT_GT(truck.speedKmh(), 15) << "the truck should keep driving on its other wheels";
}

INSTANTIATE_TEST_SUITE_P(
    Wheels, LostWheelTest,
    testing::Values(LostWheelCase{"TractorWheelEntity", "Tractor/Wheel1L", true, false},
                    LostWheelCase{"TractorDrivenWheelComponent", "Tractor/Wheel2R", false, false},
                    LostWheelCase{"TrailerWheelEntity", "Trailer/Wheel2L", true, true}),
    [](const testing::TestParamInfo<LostWheelCase>& i) { return std::string(i.param.name); });

TEST(Vehicle, TrailerFollowsARightAngleTurnWithoutJitterOrFlipping) {
    Rig rig("ground.json");
    rig.scene().Instantiate(TemplateRef{"Hauler"}, {0, 0, -300}, Quat::Identity());
    rig.Seconds(1);
    // Into the turn at a sensible 15 to 20 km/h; faster, full lock tips a loaded log truck (below).
    rig.Drive(0.6f);
    rig.Seconds(12, [&] { rig.Drive(rig.controller().speedKmh() < 17 ? 0.6f : 0.0f); });
    ASSERT_GT(rig.controller().speedKmh(), 14);
    float startHeading = Rig::Heading(rig.truck());
    float maxSeparation = 0, maxSpin = 0, minUp = 1, minY = 10, maxYawGap = 0;
    auto watch = [&] {
        maxSeparation = std::max(maxSeparation, rig.hitch().Separation());
        maxSpin = std::max(maxSpin, rig.trailerBody().angularVelocity().Magnitude());
        minUp = std::min(minUp, Vec3::Dot(rig.trailer().transform().up(), Vec3::Up()));
        minY = std::min(minY, rig.trailer().transform().position().y);
        maxYawGap =
            std::max(maxYawGap, std::fabs(Wrap180(Rig::Heading(rig.truck()) - Rig::Heading(rig.trailer()))));
    };
    rig.Drive(0.3f, 1);
    for (int i = 0; i < 60 * 20; ++i) {
        rig.Frames(1, watch);
        if (Wrap180(Rig::Heading(rig.truck()) - startHeading) > 80) break;
    }
    rig.Drive(0.4f, 0);
    rig.Seconds(8, watch);
    // Rolling straight again, the trailer settles: no step-to-step wobble left.
    float wobble = 0;
    rig.Seconds(2, [&] { wobble = std::max(wobble, rig.trailerBody().angularVelocity().Magnitude()); });
    EXPECT_LT(wobble, 0.02f);
    float turned = Wrap180(Rig::Heading(rig.truck()) - startHeading);
    EXPECT_GT(turned, 85);
    EXPECT_LT(turned, 130);
    EXPECT_LT(std::fabs(Wrap180(Rig::Heading(rig.truck()) - Rig::Heading(rig.trailer()))), 4);
    EXPECT_GT(maxYawGap, 15) << "the trailer should swing out through the turn";
    EXPECT_LT(maxYawGap, 60);
    EXPECT_LT(maxSeparation, 0.05f);
    EXPECT_LT(maxSpin, 1.0f);
    EXPECT_GT(minUp, 0.97f);
    EXPECT_GT(minY, 0.9f);  // above the ground it rolls on
    EXPECT_EQ(rig.LogsOnBed(), 15) << rig.bed().lastRelease();
}

TEST(Vehicle, LogsStayOnASensiblyDrivenTrailerOverHills) {
    Rig rig("assets:physics_test.json");
    rig.Seconds(1);
    ASSERT_EQ(rig.bed().carriedCount(), 15);
    // North over the hills at a steady 40 km/h, weaving gently, then a firm stop.
    VehicleController& c = rig.controller();
    for (int leg = 0; leg < 6; ++leg) {
        float steer = leg % 2 ? 0.2f : -0.2f;
        rig.Seconds(4, [&] { rig.Drive(c.speedKmh() < 40 ? 0.6f : 0.0f, steer); });
    }
    rig.Drive(-0.6f);
    while (c.speedKmh() > 0.5f) rig.Frames(1);
    rig.Drive(0);
    rig.Seconds(2);
    EXPECT_GT(rig.truck().transform().position().z, 200);
    EXPECT_EQ(rig.LogsOnBed(), 15) << rig.bed().lastRelease();
}

TEST(Vehicle, LogsFallOffATrailerTippedOver) {
    Rig rig("ground.json", [](Engine& e) { e.types().Register<TriggerLog>("TriggerLog"); });
    rig.scene().Instantiate(TemplateRef{"Hauler"}, {0, 0, 0}, Quat::Identity());
    rig.Seconds(1);
    ASSERT_EQ(rig.bed().carriedCount(), 15);
    std::vector<TriggerLog*> logs;
    for (auto& l : rig.bed().cargo) logs.push_back(&l->entity().AddComponent<TriggerLog>());
    // A hard shove rolls truck and trailer over onto their sides.
    for (Rigidbody* rb : {&rig.truckBody(), &rig.trailerBody()}) {
        rb->AddForce({0, 3, 0}, ForceMode::VelocityChange);
        rb->AddTorque(rig.truck().transform().forward() * 4, ForceMode::VelocityChange);
    }
    // Looked at before the logs on the ground are cleared away (5 s after they first touch it).
    rig.Seconds(3.5f);
    EXPECT_LT(Vec3::Dot(rig.trailer().transform().up(), Vec3::Up()), 0.3f);
    EXPECT_EQ(rig.bed().carriedCount(), 0);
    // The box of a bed on its side also takes in the ground beside it, where the fallen logs lie: a log
    // still in the bed is one in the box and up off the ground.
    EXPECT_LE(rig.LogsOnBed(0.6f), 3);
    int down = 0, onGround = 0;
    for (auto& l : rig.bed().cargo) {
        if (l && l->transform().position().y < 0.6f) ++down;
        // Lying on the ground, a log's axis is about its 0.2 m radius up; one resting on other logs lies
        // higher and need not have touched the ground.
        if (l && l->transform().position().y < 0.3f) ++onGround;
    }
    EXPECT_GE(down, 10);
    // Each log's trigger tells the log when it touches the ground (what removes fallen cargo).
    int sawGround = 0;
    for (auto* t : logs) sawGround += std::count(t->entered.begin(), t->entered.end(), "zemin") > 0;
    EXPECT_GE(sawGround, onGround);
}

// A truck left standing falls asleep with its trailer and load and costs nothing; the pedal wakes it.
TEST(Vehicle, AParkedTruckSleepsAndThePedalWakesIt) {
    Rig rig("ground.json");
    rig.scene().Instantiate(TemplateRef{"Hauler"}, {0, 0, 0}, Quat::Identity());
    rig.Seconds(5);
    EXPECT_TRUE(rig.truckBody().IsSleeping());
    EXPECT_TRUE(rig.trailerBody().IsSleeping());
    Vec3 parked = rig.truck().transform().position();
    rig.Seconds(2);
    EXPECT_EQ(rig.truck().transform().position(), parked);
    rig.Drive(1);
    rig.Seconds(2);
    EXPECT_FALSE(rig.truckBody().IsSleeping());
    EXPECT_GT(rig.controller().speedKmh(), 8);
    EXPECT_EQ(rig.bed().carriedCount(), 15);
}

// Logs spilled beside the trailer come to rest on the ground, sleep, and stay where they lie (without a
// twitch) when the truck drives away; none sinks into the ground.
TEST(Vehicle, SpilledLogsSleepOnTheGroundAndStayWhenTheTruckLeaves) {
    Rig rig("ground.json");
    rig.scene().Instantiate(TemplateRef{"Hauler"}, {0, 0, 0}, Quat::Identity());
    rig.Seconds(1);
    rig.bed().ReleaseAll();
    rig.bed().SetEnabled(false);
    int i = 0;
    for (auto& l : rig.bed().cargo) {
        // Fallen logs are cleared away 5 s after touching the ground; these are to stay.
        for (const auto& c : l->entity().components())
            if (c->TypeName() == "Woods") c->SetEnabled(false);
        Vec3 at{4.0f + float(i % 5) * 0.6f, 0.5f + float(i / 5) * 0.1f, -6.0f + float(i / 5) * 6};
        l->transform().SetPositionAndRotation(at, Quat::Euler(0, float(i % 5) * 4 - 8, 0));
        ++i;
    }
    rig.Seconds(6);
    std::vector<Vec3> lying;
    for (auto& l : rig.bed().cargo) {
        EXPECT_TRUE(l->IsSleeping()) << l->entity().name();
        EXPECT_GT(l->transform().position().y, 0.19f) << l->entity().name();
        lying.push_back(l->transform().position());
    }
    rig.Drive(1);
    rig.Seconds(6);
    ASSERT_GT(rig.truck().transform().position().z, 20);
    for (size_t k = 0; k < lying.size(); ++k) {
        Rigidbody& l = *rig.bed().cargo[k];
        EXPECT_TRUE(l.IsSleeping()) << l.entity().name();
        EXPECT_LT(Vec3::Distance(l.transform().position(), lying[k]), 1e-3f) << l.entity().name();
    }
}

TEST(Vehicle, FreedLogsRestingOnTheBedRideAlongAgain) {
    Rig rig("ground.json");
    rig.scene().Instantiate(TemplateRef{"Hauler"}, {0, 0, 0}, Quat::Identity());
    rig.Seconds(1);
    int bodies = rig.world().simulatedBodyCount();
    rig.bed().ReleaseAll();
    EXPECT_EQ(rig.bed().carriedCount(), 0);
    EXPECT_EQ(rig.bed().lastRelease(), "released");
    rig.Frames(1);
    EXPECT_EQ(rig.world().simulatedBodyCount(), bodies + 15);
    // Logs jostle as the pile settles; each rides along once it has rested for a second.
    rig.Seconds(8);
    EXPECT_EQ(rig.bed().carriedCount(), 15);
    EXPECT_EQ(rig.world().simulatedBodyCount(), bodies);
    EXPECT_EQ(rig.LogsOnBed(), 15);
}

TEST(Vehicle, ALogStruckByAnObstacleFreesTheLoad) {
    Rig rig("beam.json");
    rig.Seconds(1);
    rig.Drive(0.5f);
    rig.Seconds(12);
    ASSERT_GT(rig.truck().transform().position().z, 60);
    EXPECT_EQ(rig.bed().lastRelease(), "contact");
    EXPECT_EQ(rig.bed().releases(), 1);
}

TEST(Vehicle, TruckPassesItsCollisionsToListenersWhileTheyLive) {
    Rig rig("obstacle.json");
    rig.Seconds(1);
    Entity& camera = rig.scene().CreateEntity("Camera");
    auto& owner = camera.AddComponent<Rigidbody>();  // any component can own a listener
    owner.SetEnabled(false);
    std::vector<Collision> got;
    rig.controller().AddCollisionListener(owner, [&](const Collision& c) { got.push_back(c); });
    rig.Drive(1);
    rig.Seconds(8);
    ASSERT_FALSE(got.empty());
    auto wall =
        std::find_if(got.begin(), got.end(), [](const Collision& c) { return c.entity()->name() == "Wall"; });
    ASSERT_NE(wall, got.end());
    EXPECT_LT(wall->relativeVelocity.z, -3);  // the wall came at the truck
    EXPECT_FALSE(wall->contacts.empty());
    EXPECT_LT(wall->contacts.front().normal.z, -0.5f);
    size_t before = got.size();
    rig.scene().Destroy(camera);
    rig.Frames(1);
    rig.Drive(-1);
    rig.Seconds(3);
    rig.Drive(1);
    rig.Seconds(4);
    EXPECT_EQ(got.size(), before);
}

TEST(Vehicle, ZeroedVelocitiesStopTruckAndTrailerAndPhysicsGoesOn) {
    Rig rig("ground.json");
    rig.scene().Instantiate(TemplateRef{"Hauler"}, {0, 0, 0}, Quat::Identity());
    rig.Seconds(1);
    rig.Drive(1);
    rig.Seconds(5);
    rig.Drive(0);
    rig.truckBody().SetVelocity({});
    rig.trailerBody().SetVelocity({});
    EXPECT_LT(rig.truckBody().velocity().Magnitude(), 1e-4f);
    rig.Seconds(3);
    EXPECT_LT(std::fabs(rig.controller().speedKmh()), 3);
    EXPECT_EQ(rig.LogsOnBed(), 15) << rig.bed().lastRelease();
}

TEST(Vehicle, DrivingThroughWaterReportsEachColliderOnceWithItsTag) {
    Rig rig("water.json", [](Engine& e) { e.types().Register<TriggerLog>("TriggerLog"); });
    rig.Seconds(1);
    auto* log = rig.scene().Find("Water")->GetComponent<TriggerLog>();
    rig.Drive(0.7f);
    rig.Seconds(14);
    ASSERT_GT(rig.truck().transform().position().z, 110) << "drove through";
    auto count = [](const std::vector<std::string>& v, const char* tag) {
        return std::count(v.begin(), v.end(), tag);
    };
    // The truck's collider tagged "Truck" and the trailer's "park" bed each enter and leave once.
    EXPECT_EQ(count(log->entered, "Truck"), 1);
    EXPECT_EQ(count(log->left, "Truck"), 1);
    EXPECT_EQ(count(log->entered, "park"), 1);
    EXPECT_EQ(count(log->left, "park"), 1);
    EXPECT_EQ(log->entered.size(), log->left.size());
    // Carried logs ride inside the trailer: their triggers are suspended and report nothing.
    EXPECT_EQ(rig.bed().carriedCount(), 15);
}

TEST(Vehicle, SameInputsGiveTheSamePosesHeadless) {
    auto run = [] {
        Rig rig("assets:physics_test.json");
        std::vector<float> out;
        rig.Drive(0.8f, 0.3f);
        rig.Seconds(6);
        rig.Drive(1, -0.5f);
        rig.Seconds(4);
        for (Entity* e : {&rig.truck(), &rig.trailer()}) {
            Vec3 p = e->transform().position();
            Quat q = e->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    std::vector<float> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

}  // namespace

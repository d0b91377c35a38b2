// Bodies coming to rest: sleeping, staying put while asleep, and what triggers on resting bodies report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "PhysicsTestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Terrain.h"

using namespace th;
using namespace th::test;

namespace {

class RestTest : public testing::Test {
protected:
    RestTest() : engine(TestConfig(std::string(TIMBERHAUL_TEST_ROOT) + "/engine/physics/data")) {
        InstallPhysics(engine);
        Recorder::Register(engine.types());
        Journal().clear();
        engine.LoadSceneFileNow(engine.config().assetDir / "scenes" / "rest.json", 1);
    }
    Scene& S() { return *engine.scene(); }
    // A log lying along its own z axis: a cylinder 0.2 m in radius and 4 m long.
    Rigidbody& Log(const std::string& name, const Vec3& at, const Quat& rotation, Entity* parent = nullptr,
                   float rollingResistance = 0) {
        Entity& e = S().CreateEntity(name, parent);
        e.transform().SetPositionAndRotation(at, rotation);
        auto& rb = e.AddComponent<Rigidbody>();
        rb.mass = 70;
        auto& c = e.AddComponent<CylinderCollider>();
        c.radius = 0.2f;
        c.height = 4;
        c.direction = 2;
        c.friction = 0.8f;
        c.rollingResistance = rollingResistance;
        return rb;
    }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(Journal().begin(), Journal().end(), line));
    }
    Engine engine;
};

// Whatever way a log lies, once still it falls asleep and then does not move at all; also when its entity
// sits in a turned group (a truck's load), whose rotations read back a hair off unit length.
TEST_F(RestTest, ABodyAtRestFallsAsleepAndStaysPut) {
    Entity& load = S().CreateEntity("Load");
    load.transform().SetPositionAndRotation({3, 0, 7}, Quat::Euler(0, 23.4f, 0));
    std::vector<Rigidbody*> logs;
    for (int i = 0; i < 12; ++i)
        logs.push_back(&Log("Log" + std::to_string(i), {float(i) * 6 - 33, 0.25f, 0},
                            Quat::Euler(0, float(i) * 31.7f + 3.3f, 0), i % 2 ? &load : nullptr));
    RunSeconds(engine, 4);
    std::vector<Vec3> at;
    for (Rigidbody* rb : logs) {
        EXPECT_TRUE(rb->IsSleeping()) << rb->entity().name();
        at.push_back(rb->transform().position());
        // Resting on the ground, not in it.
        EXPECT_NEAR(at.back().y, 0.2f, 0.01f) << rb->entity().name();
    }
    RunSeconds(engine, 2);
    for (size_t i = 0; i < logs.size(); ++i) {
        EXPECT_TRUE(logs[i]->IsSleeping()) << i;
        EXPECT_EQ(logs[i]->transform().position(), at[i]) << i;
    }
}

// A body whose entity hangs below another body's entity (a log below a trailer) keeps lying where it
// lies while the other one moves on.
TEST_F(RestTest, ASleepingBodyStaysWhereItLiesWhenTheBodyAboveItMoves) {
    Entity& cart = S().CreateEntity("Cart");
    cart.transform().SetPosition({0, 0.5f, 0});
    auto& cartBody = cart.AddComponent<Rigidbody>();
    cartBody.mass = 500;
    auto& skid = cart.AddComponent<BoxCollider>();
    skid.size = {2, 1, 3};
    skid.friction = 0;
    Rigidbody& log = Log("Log", {5, 0.25f, 0}, Quat::Identity(), &cart);
    RunSeconds(engine, 4);
    ASSERT_TRUE(log.IsSleeping());
    Vec3 lying = log.transform().position();
    Quat turned = log.transform().rotation();
    cartBody.SetVelocity({0, 0, 3});
    RunSeconds(engine, 2);
    EXPECT_GT(cart.transform().position().z, 2);
    EXPECT_TRUE(log.IsSleeping());
    EXPECT_LT(Vec3::Distance(log.transform().position(), lying), 1e-3f);
    EXPECT_GT(std::fabs(Quat::Dot(log.transform().rotation(), turned)), 0.99999f);
}

// Rolling resistance brakes a log rolling over level ground, the more the larger it is, and as much over a
// body that has one too (a log of a heap, here a heavy plank); without it the log rolls on.
TEST_F(RestTest, RollingResistanceStopsARollingLog) {
    struct Case {
        float resistance;            // metres
        bool onPlank;                // rolling over a body with a resistance of its own, not the ground
        float minRolled, maxRolled;  // metres in 6 s after a push to 2 m/s
        bool asleep;
    };
    float z = 0;
    for (const Case& c : {Case{0, false, 8, 100, false}, Case{0.02f, false, 2, 5, true},
                          Case{0.05f, false, 0.5f, 2, true}, Case{0.05f, true, 0.5f, 2, true}}) {
        float y = 0.2f;
        if (c.onPlank) {
            Entity& plank = S().CreateEntity("Plank");
            plank.transform().SetPosition({10, 0.1f, z});
            plank.AddComponent<Rigidbody>().mass = 5000;
            auto& box = plank.AddComponent<BoxCollider>();
            box.size = {30, 0.2f, 6};
            box.friction = 0.8f;
            box.rollingResistance = c.resistance;
            y += 0.2f;
        }
        Rigidbody& log = Log("Log", {0, y, z}, Quat::Identity(), nullptr, c.resistance);
        z += 10;
        RunFrames(engine, 30);
        log.SetVelocity({2, 0, 0});
        log.SetAngularVelocity({0, 0, -10});  // rolling without slipping: v = ω r
        RunSeconds(engine, 6);
        float rolled = log.transform().position().x;
        EXPECT_GT(rolled, c.minRolled) << c.resistance << (c.onPlank ? " on the plank" : "");
        EXPECT_LT(rolled, c.maxRolled) << c.resistance << (c.onPlank ? " on the plank" : "");
        EXPECT_EQ(log.IsSleeping(), c.asleep) << c.resistance << (c.onPlank ? " on the plank" : "");
    }
}

// A body that stops creeping keeps almost nothing of a motion below 0.1 m/s and 0.1 rad/s after a step, and
// all of anything faster; other bodies keep what they have.
TEST_F(RestTest, CreepingIsStoppedOnlyWhereAsked) {
    struct Case {
        bool stopCreeping;
        Vec3 velocity, turn;  // m/s, rad/s
        bool stopped;
    };
    const Case cases[] = {
        {true, {0.05f, 0, 0}, {0, 0.05f, 0}, true},
        {true, {0.5f, 0, 0}, {0, 0, 0}, false},      // moving
        {true, {0.05f, 0, 0}, {0, 0.5f, 0}, false},  // turning
        {false, {0.05f, 0, 0}, {0, 0.05f, 0}, false},
    };
    std::vector<Rigidbody*> bodies;
    float x = 0;
    for (const Case& c : cases) {
        Entity& e = S().CreateEntity("Floating");
        e.transform().SetPosition({x += 10, 20, 0});
        auto& rb = e.AddComponent<Rigidbody>();
        rb.useGravity = false;
        rb.angularDrag = 0;
        rb.stopCreeping = c.stopCreeping;
        e.AddComponent<SphereCollider>().radius = 0.5f;
        bodies.push_back(&rb);
    }
    RunFrames(engine, 1);
    for (size_t i = 0; i < bodies.size(); ++i) {
        bodies[i]->SetVelocity(cases[i].velocity);
        bodies[i]->SetAngularVelocity(cases[i].turn);
    }
    RunFrames(engine, 1);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Case& c = cases[i];
        float keptSpeed = bodies[i]->velocity().Magnitude() / c.velocity.Magnitude();
        float keptTurn = bodies[i]->angularVelocity().Magnitude() / c.turn.Magnitude();
        if (c.stopped) {
            EXPECT_LT(keptSpeed, 0.01f) << "case " << i;
            EXPECT_LT(keptTurn, 0.01f) << "case " << i;
        } else {
            EXPECT_GT(keptSpeed, 0.99f) << "case " << i;
            if (c.turn.Magnitude() > 0) {
                EXPECT_GT(keptTurn, 0.99f) << "case " << i;
            }
        }
    }
}

// A trigger moving with a sleeping body sleeps with it: it keeps touching what it touched (no exit while
// asleep), still sees a body that comes into it, and meets neither vehicles nor cargo in the cargo sensor
// layer.
TEST_F(RestTest, TriggersOnRestingBodiesKeepTheirContactsAndSeeWhatComes) {
    Rigidbody& log = Log("Log", {0, 0.25f, 0}, Quat::Identity());
    log.entity().AddComponent<Recorder>().label = "log";
    Entity& sensor = S().CreateEntity("Sensor", &log.entity());
    sensor.SetLayer(layers::kCargoSensor);
    auto& trigger = sensor.AddComponent<CapsuleCollider>();
    trigger.isTrigger = true;
    trigger.radius = 0.6f;
    trigger.height = 4.4f;
    trigger.direction = 2;
    RunSeconds(engine, 4);
    ASSERT_TRUE(log.IsSleeping());
    EXPECT_EQ(Count("log enter Ground"), 1);
    RunSeconds(engine, 2);
    EXPECT_EQ(Count("log exit Ground"), 0);
    // Bodies dropped onto the log's sensor: a ball, a crate on the vehicle layer, another log.
    struct Drop {
        const char* name;
        int layer;
        bool seen;
    };
    float x = -1.5f;
    for (const Drop& d : {Drop{"Ball", layers::kDefault, true}, Drop{"Crate", layers::kVehicle, false},
                          Drop{"Other", layers::kCargo, false}}) {
        Entity& e = S().CreateEntity(d.name);
        e.SetLayer(d.layer);
        e.transform().SetPosition({0.9f, 2.5f, x});
        x += 1.5f;
        e.AddComponent<Rigidbody>().mass = 5;
        e.AddComponent<SphereCollider>().radius = 0.3f;
    }
    RunSeconds(engine, 2);
    for (const Drop& d : {Drop{"Ball", 0, true}, Drop{"Crate", 0, false}, Drop{"Other", 0, false}})
        EXPECT_EQ(Count(std::string("log enter ") + d.name), d.seen ? 1 : 0) << d.name;
}

// Taking most colliders and bodies out (a scene being cleared) leaves the rest as they were: found in the
// order they were added, with new ones after them, and the kept bodies still simulated.
TEST_F(RestTest, RemovingManyKeepsTheRestInOrder) {
    std::vector<Entity*> posts;
    for (int i = 0; i < 60; ++i) {
        Entity& e = S().CreateEntity("Post" + std::to_string(i));
        e.transform().SetPosition({float(i % 3) * 0.1f, 1, 0});
        e.AddComponent<SphereCollider>().radius = 0.5f;
        if (i % 5 == 0) e.AddComponent<Rigidbody>().isKinematic = true;
        posts.push_back(&e);
    }
    RunFrames(engine, 2);
    PhysicsWorld& world = S().Service<PhysicsWorld>();
    ASSERT_EQ(world.colliderCount(), 61);  // the ground too
    for (int i = 0; i < 60; ++i)
        if (i % 7 != 0) S().Destroy(*posts[i]);
    RunFrames(engine, 2);
    Entity& late = S().CreateEntity("Late");
    late.transform().SetPosition({0, 1, 0});
    late.AddComponent<SphereCollider>().radius = 0.5f;
    std::vector<std::string> found;
    for (Collider* c : world.OverlapSphere({0.1f, 1, 0}, 0.2f)) found.push_back(c->entity().name());
    EXPECT_EQ(found, (std::vector<std::string>{"Post0", "Post7", "Post14", "Post21", "Post28", "Post35",
                                               "Post42", "Post49", "Post56", "Late"}));
    EXPECT_EQ(world.colliderCount(), 11);
    EXPECT_EQ(world.simulatedBodyCount(), 2);  // Post0 and Post35
}

// Logs tipped onto a hillside, one heap of three layers, rest on the drawn ground and not in it: the heap's
// weight presses the lowest logs a few millimetres into the collision surface, which the ground's margin
// keeps above the heights the terrain is drawn at.
TEST_F(RestTest, AHeapOfLogsOnAHillsideRestsOnTheGroundAndNotInIt) {
    engine.LoadSceneFileNow(engine.config().assetDir / "scenes" / "terrain.json", 1);
    const Terrain* ground = Terrain::Active(S());
    ASSERT_NE(ground, nullptr);
    std::vector<Rigidbody*> logs;
    const Vec3 hillside{-40, 0, 40};  // a slope of about 11 %
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < 8; ++i) {
            Vec3 at = hillside + Vec3(float(i) * 0.45f, 0, float(layer) * 0.2f);
            at.y = ground->SampleHeight(at) + 0.6f + float(layer) * 0.45f;
            logs.push_back(
                &Log("Log" + std::to_string(layer * 8 + i), at, Quat::Euler(0, float(layer) * 9, 0)));
        }
    RunSeconds(engine, 60);
    float deepest = -1;
    for (Rigidbody* rb : logs) {
        const Transform& t = rb->transform();
        const float across = std::sqrt(std::max(0.0f, 1 - t.forward().y * t.forward().y));
        for (float along : {-1.9f, 0.0f, 1.9f}) {
            const Vec3 p = t.TransformPoint({0, 0, along});
            deepest = std::max(deepest, ground->SampleHeight(p) - (p.y - 0.2f * across));
        }
    }
    EXPECT_LE(deepest, 0.0f) << "a log's underside lies " << deepest * 1000 << " mm below the ground";
    EXPECT_GT(deepest, -0.02f) << "and the logs still lie on it";
    for (Rigidbody* rb : logs) EXPECT_TRUE(rb->IsSleeping()) << rb->entity().name();
}

}  // namespace

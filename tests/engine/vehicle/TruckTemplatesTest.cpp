// The game's truck templates as a player sees them: every solid part is drawn exactly where its collider
// is, wheels are drawn at the size the suspension rays use, and the four trucks look different.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "VehicleTestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vehicle/VehicleWheel.h"
#include "game/menu/CarSelect.h"

using namespace th;
using namespace th::test;

namespace {

const char* const kTrucks[] = {"Ranger", "Hauler", "Bison", "Titan"};

struct Box {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    bool empty() const { return lo.x > hi.x; }
    void Add(const Vec3& a, const Vec3& b) {
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }
};

// The collider's box in its entity's axes (before the entity's scale); false for shapes without one.
bool ColliderBox(const Collider& c, Box& out) {
    Vec3 half;
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
        half = b->size * 0.5f;
    } else if (auto* cy = dynamic_cast<const CylinderCollider*>(&c)) {
        half = {cy->radius, cy->radius, cy->radius};
        (cy->direction == 0 ? half.x : cy->direction == 2 ? half.z : half.y) = cy->height / 2;
    } else if (auto* ca = dynamic_cast<const CapsuleCollider*>(&c)) {
        half = {ca->radius, ca->radius, ca->radius};
        (ca->direction == 0   ? half.x
         : ca->direction == 2 ? half.z
                              : half.y) = std::max(ca->height, 2 * ca->radius) / 2;
    } else if (auto* s = dynamic_cast<const SphereCollider*>(&c)) {
        half = {s->radius, s->radius, s->radius};
    } else {
        return false;
    }
    out.Add(c.center - half, c.center + half);
    return true;
}

// Where the renderer draws the mesh, in the entity's axes.
Box DrawnBox(const MeshRenderer& mr) {
    auto mesh = MeshLibrary::Generate(mr.mesh);
    Box b;
    if (!mesh) return b;
    MeshRenderer::Fit fit = mr.FitBounds(mesh->boundsMin, mesh->boundsMax);
    Vec3 a = fit.offset + Vec3::Scale(fit.scale, mesh->boundsMin);
    Vec3 c = fit.offset + Vec3::Scale(fit.scale, mesh->boundsMax);
    b.Add({std::min(a.x, c.x), std::min(a.y, c.y), std::min(a.z, c.z)},
          {std::max(a.x, c.x), std::max(a.y, c.y), std::max(a.z, c.z)});
    return b;
}

void Walk(const Entity& e, std::vector<const Entity*>& out) {
    out.push_back(&e);
    for (const auto& w : e.children())
        if (auto c = w.lock()) Walk(*c, out);
}

class TruckTemplateTest : public testing::TestWithParam<const char*> {};

TEST_P(TruckTemplateTest, EverySolidPartIsDrawnWhereItsColliderIs) {
    Rig rig("ground.json");
    Entity& root = rig.scene().Instantiate(TemplateRef{GetParam()}, {0, 0, 0}, Quat::Identity());
    std::vector<const Entity*> all;
    Walk(root, all);
    int solids = 0;
    for (const Entity* e : all) {
        Box colliders;
        for (const auto& comp : e->components())
            if (auto* c = dynamic_cast<const Collider*>(comp.get()); c && !c->isTrigger) {
                Box one;
                ASSERT_TRUE(ColliderBox(*c, one)) << e->Path();
                colliders.Add(one.lo, one.hi);
            }
        if (colliders.empty()) continue;
        ++solids;
        const auto* mr = e->GetComponent<MeshRenderer>();
        ASSERT_NE(mr, nullptr) << e->Path() << " is solid but not drawn";
        ASSERT_TRUE(MeshLibrary::Generate(mr->mesh)) << e->Path() << ": no mesh named " << mr->mesh;
        Box drawn = DrawnBox(*mr);
        for (int axis = 0; axis < 3; ++axis) {
            auto get = [axis](const Vec3& v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
            EXPECT_NEAR(get(drawn.lo), get(colliders.lo), 0.02f) << e->Path() << " axis " << axis;
            EXPECT_NEAR(get(drawn.hi), get(colliders.hi), 0.02f) << e->Path() << " axis " << axis;
        }
    }
    // A tractor's frame, cab and tanks, a trailer's bed, headboard, bunks and stakes, fifteen logs.
    EXPECT_GE(solids, 15 + 12);
}

TEST_P(TruckTemplateTest, WheelsAreDrawnAtTheSizeTheSuspensionUses) {
    Rig rig("ground.json");
    Entity& root = rig.scene().Instantiate(TemplateRef{GetParam()}, {0, 0, 0}, Quat::Identity());
    auto wheels = root.GetComponentsInChildren<VehicleWheel>(true);
    ASSERT_GE(wheels.size(), 6u);
    for (const VehicleWheel* w : wheels) {
        const auto* mr = w->entity().GetComponent<MeshRenderer>();
        ASSERT_NE(mr, nullptr) << w->entity().Path();
        Box drawn = DrawnBox(*mr);
        EXPECT_NEAR(drawn.hi.y - drawn.lo.y, 2 * w->radius, 0.01f) << w->entity().Path();
        EXPECT_NEAR(drawn.hi.z - drawn.lo.z, 2 * w->radius, 0.01f) << w->entity().Path();
        EXPECT_NEAR(drawn.lo.y + drawn.hi.y, 0.0f, 0.01f) << w->entity().Path() << " centred on the axle";
    }
}

// Weight transfer: held at full lock, a loaded truck leans through the bend at 30 km/h and stays up with
// its load; at 60 km/h the same lock is more than it can take, and it rolls over and spills the logs.
TEST_P(TruckTemplateTest, FullLockLeansAtThirtyAndTipsAtSixtyKmh) {
    struct Case {
        float kmh;
        bool tips;
    };
    for (Case k : {Case{30, false}, Case{60, true}}) {
        SCOPED_TRACE(k.kmh);
        Rig rig("ground.json");
        rig.scene().Instantiate(TemplateRef{GetParam()}, {0, 0, -1900}, Quat::Identity());
        rig.Seconds(1);
        VehicleController& c = rig.controller();
        rig.Drive(1);
        while (c.speedKmh() < k.kmh) rig.Frames(1);
        float minUp = 1, maxRoll = 0;
        rig.Seconds(8, [&] {
            rig.Drive(c.speedKmh() < k.kmh ? 0.6f : 0.0f, 1.0f);
            float up = rig.trailer().transform().up().y;
            minUp = std::min(minUp, up);
            maxRoll = std::max(maxRoll, std::acos(Clamp(up, -1, 1)) * kRad2Deg);
        });
        rig.Drive(0);
        rig.Seconds(3);
        if (k.tips) {
            EXPECT_LT(minUp, 0.2f) << "rolled over";
            EXPECT_LE(rig.LogsOnBed(), 5) << "and spilled its load";
        } else {
            EXPECT_GT(maxRoll, 1.5f) << "leans into the bend";
            EXPECT_LT(maxRoll, 25.0f);
            EXPECT_EQ(rig.LogsOnBed(), 15) << rig.bed().lastRelease();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, TruckTemplateTest, testing::ValuesIn(kTrucks),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The garage shows the trucks one after another: each has its own cab shape and its own paint.
TEST(TruckLineup, EveryTruckHasItsOwnCabAndPaint) {
    Rig rig("ground.json");
    std::set<std::string> shapes;
    std::set<std::vector<int>> paints;
    float x = 0;
    for (const char* name : kTrucks) {
        Entity& root = rig.scene().Instantiate(TemplateRef{name}, {x, 0, 0}, Quat::Identity());
        x += 20;
        Entity* cab = root.FindChild("Tractor/Cab");
        ASSERT_NE(cab, nullptr) << name;
        const auto* mr = cab->GetComponent<MeshRenderer>();
        ASSERT_NE(mr, nullptr) << name;
        std::string shape = mr->mesh;
        if (Entity* hood = root.FindChild("Tractor/Hood"))
            shape += "+" + hood->GetComponent<MeshRenderer>()->mesh;
        shapes.insert(shape);
        Color c = mr->EffectiveColor();
        paints.insert({int(std::lround(c.r * 10)), int(std::lround(c.g * 10)), int(std::lround(c.b * 10))});
    }
    EXPECT_EQ(shapes.size(), std::size(kTrucks));
    EXPECT_EQ(paints.size(), std::size(kTrucks));
}

// What a truck does with its full load, measured as a driver would: flat out from standstill to 50 km/h,
// top speed on the level, full braking from 50 km/h, and the speed it holds on a long 15 % climb.
struct Performance {
    float zeroToFifty = 0;  // s
    float topSpeed = 0;     // km/h
    float braking = 0;      // m
    float climb = 0;        // km/h
};

Performance Measure(const char* name) {
    Performance p;
    {
        Rig rig("ground.json");
        rig.scene().Instantiate(TemplateRef{name}, {0, 0, -1900}, Quat::Identity());
        rig.Seconds(1);
        VehicleController& c = rig.controller();
        rig.Drive(1);
        int frames = 0;
        while (c.speedKmh() < 50 && frames < 60 * 60) {
            rig.Frames(1);
            ++frames;
        }
        p.zeroToFifty = frames / 60.0f;
        rig.Seconds(90, [&] { p.topSpeed = std::max(p.topSpeed, c.speedKmh()); });
    }
    {
        Rig rig("ground.json");
        rig.scene().Instantiate(TemplateRef{name}, {0, 0, -1900}, Quat::Identity());
        rig.Seconds(1);
        VehicleController& c = rig.controller();
        rig.Drive(1);
        while (c.speedKmh() < 50) rig.Frames(1);
        Vec3 start = rig.truck().transform().position();
        rig.Drive(-1);
        while (c.speedKmh() > 0.3f) rig.Frames(1);
        p.braking = Vec3::Distance(rig.truck().transform().position(), start);
    }
    {
        Rig rig("ramp.json");
        rig.scene().Instantiate(TemplateRef{name}, {0, 0, -60}, Quat::Identity());
        rig.Seconds(1);
        rig.Drive(1);
        // Onto the climb, then the speed it holds over 200 m once 300 m up it (settled in its gear by then).
        Entity& truck = rig.truck();
        while (truck.transform().position().z < 300 && rig.engine->time().time < 300) rig.Frames(1);
        double t0 = rig.engine->time().time;
        float z0 = truck.transform().position().z;
        while (truck.transform().position().z < z0 + 200 && rig.engine->time().time < t0 + 300) rig.Frames(1);
        float along = (truck.transform().position().z - z0) / std::cos(std::atan(0.15f));
        p.climb = along / float(rig.engine->time().time - t0) * 3.6f;
    }
    return p;
}

// Dearer trucks are clearly better on every count: quicker to 50 km/h, faster on the level and up a 15 %
// grade, and stopping shorter.
TEST(TruckLineup, EachDearerTruckIsClearlyBetter) {
    std::vector<Performance> perf;
    std::printf("| truck | price | 0-50 km/h | top speed | braking from 50 km/h | 15 %% climb |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const char* name : kTrucks) {
        perf.push_back(Measure(name));
        const Performance& p = perf.back();
        Rig rig("ground.json");
        int price = rig.scene()
                        .Instantiate(TemplateRef{name}, {0, 0, 0}, Quat::Identity())
                        .GetComponent<CarSelect>()
                        ->carprice;
        std::printf("| %s | $%d | %.1f s | %.0f km/h | %.1f m | %.1f km/h |\n", name, price, p.zeroToFifty,
                    p.topSpeed, p.braking, p.climb);
    }
    for (size_t i = 1; i < perf.size(); ++i) {
        SCOPED_TRACE(kTrucks[i]);
        EXPECT_LT(perf[i].zeroToFifty, perf[i - 1].zeroToFifty * 0.92f);
        EXPECT_GT(perf[i].topSpeed, perf[i - 1].topSpeed + 3);
        EXPECT_LT(perf[i].braking, perf[i - 1].braking * 0.95f);
        EXPECT_GT(perf[i].climb, perf[i - 1].climb * 1.1f);
    }
    // A weak truck struggles up 15 %; none stalls on it.
    EXPECT_LT(perf.front().climb, 25.0f);
    for (const Performance& p : perf) EXPECT_GT(p.climb, 5.0f);
}

}  // namespace

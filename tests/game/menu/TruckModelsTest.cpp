// The game's truck templates as a player sees them: every solid part is drawn exactly where its collider
// is, wheels are drawn at the size the suspension rays use, and the four trucks look different.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vehicle/VehicleWheel.h"

using namespace th;

namespace {

const char* const kTrucks[] = {"Ranger", "Hauler", "Bison", "Titan"};

// An axis-aligned box that grows to enclose whatever is added. It starts inside out, with lo above
// hi, so the first Add sets both corners and an untouched box reports itself empty.
struct Box {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    bool empty() const { return lo.x > hi.x; }
    // Expects `a` to be the low corner and `b` the high one on every axis. It does not sort them,
    // so a caller whose corners may be swapped has to order them first, as DrawnBox does.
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
        // The radius fills all three axes, then the one along `direction` is replaced by half the
        // height: 0 is x, 2 is z and anything else is y. Radius 0.3 and height 2 along x give half
        // extents of (1, 0.3, 0.3).
        half = {cy->radius, cy->radius, cy->radius};
        (cy->direction == 0 ? half.x : cy->direction == 2 ? half.z : half.y) = cy->height / 2;
    } else if (auto* ca = dynamic_cast<const CapsuleCollider*>(&c)) {
        // A capsule's height includes its round ends, so it cannot be shorter than its diameter.
        // Radius 0.5 with height 0.6 gives a half length of 0.5, not 0.3.
        half = {ca->radius, ca->radius, ca->radius};
        (ca->direction == 0   ? half.x
         : ca->direction == 2 ? half.z
                              : half.y) = std::max(ca->height, 2 * ca->radius) / 2;
    } else if (auto* s = dynamic_cast<const SphereCollider*>(&c)) {
        half = {s->radius, s->radius, s->radius};
    } else {
        return false;
    }
    // The result is added to `out`, not assigned, so a caller that wants this collider alone must
    // pass a fresh box.
    out.Add(c.center - half, c.center + half);
    return true;
}

// Where the renderer draws the mesh, in the entity's axes.
Box DrawnBox(const MeshRenderer& mr) {
    auto mesh = MeshLibrary::Generate(mr.mesh);
    Box b;
    // An unknown mesh name yields the empty box, whose corners are at plus and minus 1e9.
    if (!mesh) return b;
    MeshRenderer::Fit fit = mr.FitBounds(mesh->boundsMin, mesh->boundsMax);
    Vec3 a = fit.offset + Vec3::Scale(fit.scale, mesh->boundsMin);
    Vec3 c = fit.offset + Vec3::Scale(fit.scale, mesh->boundsMax);
    // A negative fit scale would swap the two corners: a scale of -1 turns -0.5..1 into 0.5..-1.
    // Taking the minimum and maximum on each axis restores the order that Add relies on.
    b.Add({std::min(a.x, c.x), std::min(a.y, c.y), std::min(a.z, c.z)},
          {std::max(a.x, c.x), std::max(a.y, c.y), std::max(a.z, c.z)});
    return b;
}

// Collects the entity and everything below it, parents before children. Children are held weakly,
// so one that is gone is skipped, and the collected pointers are good only while the scene keeps
// its entities.
void Walk(const Entity& e, std::vector<const Entity*>& out) {
    out.push_back(&e);
    for (const auto& w : e.children())
        if (auto c = w.lock()) Walk(*c, out);
}

// The game's engine with the real assets and an empty scene to place the templates in.
struct Yard {
    Yard() {
        EngineConfig c;
        c.echoLog = false;
        c.assetDir = TIMBERHAUL_ASSET_DIR;
        engine = CreateGameEngine(c);
        // Static component state outlives an engine, so it is reset before the scene loads and
        // again in the destructor. Otherwise one test's leftovers would reach the next.
        engine->types().ResetAllStatics();
        engine->LoadSceneFileNow(std::filesystem::path(TIMBERHAUL_GAME_TEST_DATA) / "scenes" / "yard.json",
                                 1);
    }
    ~Yard() { engine->types().ResetAllStatics(); }
    Scene& scene() { return *engine->scene(); }
    std::unique_ptr<Engine> engine;
};

class TruckTemplateTest : public testing::TestWithParam<const char*> {};

TEST_P(TruckTemplateTest, EverySolidPartIsDrawnWhereItsColliderIs) {
    Yard rig;
    Entity& root = rig.scene().Instantiate(TemplateRef{GetParam()}, {0, 0, 0}, Quat::Identity());
    std::vector<const Entity*> all;
    Walk(root, all);
    int solids = 0;
    for (const Entity* e : all) {
        // The colliders of one entity are joined into one box, because its single mesh has to
        // cover them together. Child entities are compared on their own turn.
        Box colliders;
        for (const auto& comp : e->components())
            if (auto* c = dynamic_cast<const Collider*>(comp.get()); c && !c->isTrigger) {
                Box one;
                // A collider of a shape ColliderBox does not know stops the test here, so a new
                // shape cannot slip through unchecked.
                ASSERT_TRUE(ColliderBox(*c, one)) << e->Path();
                colliders.Add(one.lo, one.hi);
            }
        if (colliders.empty()) continue;
        ++solids;
        const auto* mr = e->GetComponent<MeshRenderer>();
        ASSERT_NE(mr, nullptr) << e->Path() << " is solid but not drawn";
        // Without this check a wrong mesh name would show up below as a drawn box with corners at
        // 1e9 instead of by its name.
        ASSERT_TRUE(MeshLibrary::Generate(mr->mesh)) << e->Path() << ": no mesh named " << mr->mesh;
        Box drawn = DrawnBox(*mr);
        // Both boxes are in the entity's own axes before its scale, so the tolerance of 0.02 is
        // unscaled too.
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
    Yard rig;
    Entity& root = rig.scene().Instantiate(TemplateRef{GetParam()}, {0, 0, 0}, Quat::Identity());
    auto wheels = root.GetComponentsInChildren<VehicleWheel>(true);
    ASSERT_GE(wheels.size(), 6u);
    for (const VehicleWheel* w : wheels) {
        const auto* mr = w->entity().GetComponent<MeshRenderer>();
        ASSERT_NE(mr, nullptr) << w->entity().Path();
        Box drawn = DrawnBox(*mr);
        // The axle runs along x, so the extents in y and z are both the wheel's diameter. A radius
        // of 0.5 must be drawn 1.0 high and 1.0 long.
        EXPECT_NEAR(drawn.hi.y - drawn.lo.y, 2 * w->radius, 0.01f) << w->entity().Path();
        EXPECT_NEAR(drawn.hi.z - drawn.lo.z, 2 * w->radius, 0.01f) << w->entity().Path();
        // Low and high edges that cancel out, such as -0.5 and 0.5, mean the mesh is centred on
        // the entity's origin in height.
        EXPECT_NEAR(drawn.lo.y + drawn.hi.y, 0.0f, 0.01f) << w->entity().Path() << " centred on the axle";
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, TruckTemplateTest, testing::ValuesIn(kTrucks),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Names each test instance after its truck instead of an index.
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits or underscores, which a new entry in kTrucks must respect.
                             return std::string(info.param);
                         });

// The garage shows the trucks one after another: each has its own cab shape and its own paint.
TEST(TruckLineup, EveryTruckHasItsOwnCabAndPaint) {
    Yard rig;
    std::set<std::string> shapes;
    std::set<std::vector<int>> paints;
    float x = 0;
    for (const char* name : kTrucks) {
        Entity& root = rig.scene().Instantiate(TemplateRef{name}, {x, 0, 0}, Quat::Identity());
        // All four trucks stand in the same scene, so each is placed 20 further along x than the
        // last.
        x += 20;
        Entity* cab = root.FindChild("Tractor/Cab");
        ASSERT_NE(cab, nullptr) << name;
        const auto* mr = cab->GetComponent<MeshRenderer>();
        ASSERT_NE(mr, nullptr) << name;
        // The shape is the cab's mesh name, joined with the hood's where there is one. Two trucks
        // may therefore share a cab mesh as long as their hoods tell them apart.
        std::string shape = mr->mesh;
        if (Entity* hood = root.FindChild("Tractor/Hood"))
            shape += "+" + hood->GetComponent<MeshRenderer>()->mesh;
        shapes.insert(shape);
        Color c = mr->EffectiveColor();
        // Rounding to tenths makes nearly equal paints count as the same: red values of 0.42 and
        // 0.44 both become 4. Whole numbers also compare exactly inside the set.
        paints.insert({int(std::lround(c.r * 10)), int(std::lround(c.g * 10)), int(std::lround(c.b * 10))});
    }
    // A set drops duplicates, so its size reaches the number of trucks only if no two are alike.
    EXPECT_EQ(shapes.size(), std::size(kTrucks));
    EXPECT_EQ(paints.size(), std::size(kTrucks));
}

}  // namespace

// The Clearing mission (scene 6), headless, as the game ships it: the blaster rides on the truck, the BLAST
// button fells the stand of pines blocking the road and the trunks fall over, the rocks lie where the
// density map lets them and the signposts stand on the ground.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/Autopilot.h"
#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/physics/Terrain.h"
#include "engine/ui/UiScript.h"
#include "game/run/MissionRoute.h"
#include "game/state/Keys.h"
#include "game/world/TreeExplosion.h"

namespace th::test {
namespace {

// Each test starts from a freshly loaded scene that has already run for a second, and reads the
// world through the fixture's small query helpers. The felling test drives until the autopilot
// reports a block, then compares tree counts taken on either side of the button press. The
// placement test drives nothing and only measures positions against the terrain and the route.
constexpr int kClearing = 6;
constexpr float kDt = 1.0f / 60.0f;

class ClearingTest : public testing::Test {
protected:
    void SetUp() override {
        EngineConfig c;
        c.assetDir = TIMBERHAUL_ASSET_DIR;
        c.echoLog = false;
        engine = CreateGameEngine(c);
        // Statics outlive an engine, so they are reset before the scene loads; otherwise one
        // test's values would carry into the next.
        engine->types().ResetAllStatics();
        engine->LoadSceneNow(kClearing);
        Frames(60);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(kDt);
    }
    Scene& S() { return *engine->scene(); }
    Terrain& T() { return *S().FindObjectOfType<Terrain>(); }
    // Root entities (copies of templates) of that name.
    std::vector<Entity*> Named(const std::string& name) {
        std::vector<Entity*> out;
        // An entity already marked for destruction can still be among the roots, so it is left out
        // of the count.
        for (Entity* e : S().roots())
            if (!e->IsDestroyRequested() && e->name() == name) out.push_back(e);
        return out;
    }
    // Solid (road-blocking) trees standing within `range` of `at`.
    int SolidTreesNear(const Vec3& at, float range) {
        int n = 0;
        for (const TreeInstance& t : T().treeInstances()) {
            if (T().treePrototypes[size_t(t.prototypeIndex)].colliderRadius <= 0) continue;
            // Tree positions are fractions of the terrain's size on each axis: 0.5 on a side of
            // 200 lies 100 from the terrain's origin.
            Vec3 foot = T().transform().position() + Vec3::Scale(t.position, T().size);
            n += Vec3::Distance(foot, at) < range;
        }
        return n;
    }
    // Shortest distance from `p` to the route's segments with height ignored. Clamping `t` keeps
    // the nearest point on the segment: for (0,0) to (10,0) and a point at (13,4), t = 1.3 becomes
    // 1 and the distance is 5. A zero-length segment counts as its start point.
    float RouteDistance(const Vec3& p) {
        const auto& pts = S().FindObjectOfType<MissionRoute>()->points;
        float best = 1e9f;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec3 a{pts[i].x, 0, pts[i].z}, b{pts[i + 1].x, 0, pts[i + 1].z}, q{p.x, 0, p.z};
            float len2 = (b - a).SqrMagnitude();
            float t = len2 > 0 ? Clamp01(Vec3::Dot(q - a, b - a) / len2) : 0;
            best = std::min(best, (a + (b - a) * t - q).Magnitude());
        }
        return best;
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(ClearingTest, TheBlastButtonFellsTheStandOnTheRoadAndTheTrunksFallOver) {
    Entity& blaster = S().FindObjectOfType<TreeExplosion>()->entity();
    Entity* truck = S().FindWithTag(tags::kVehicle);
    ASSERT_NE(truck, nullptr);
    EXPECT_TRUE(blaster.transform().IsChildOf(truck->transform())) << "the blaster rides on the truck";

    Autopilot pilot(*engine, true);
    Autopilot::Status s = Autopilot::Status::Driving;
    // At most 3600 steps, a minute of game time, so a road that never blocks fails the assertion
    // below instead of looping forever.
    for (int i = 0; i < 60 * 60 && s != Autopilot::Status::Blocked; ++i) {
        s = pilot.Step(kDt);
        if (s != Autopilot::Status::Blocked) engine->Frame(kDt);
    }
    ASSERT_EQ(s, Autopilot::Status::Blocked) << "the road is blocked somewhere";
    pilot.Release();
    const float range = S().FindObjectOfType<TreeExplosion>()->BlastRange;
    const Vec3 centre = blaster.transform().position();
    // Both counts must be taken before the press, which removes the trees from the terrain.
    const int standing = SolidTreesNear(centre, range);
    const int trees = T().treeInstanceCount();
    ASSERT_GT(standing, 0);

    ASSERT_TRUE(PressButton(*S().Find("HUD/ControlPanel/Blast")));
    Frames(1);
    EXPECT_EQ(SolidTreesNear(centre, range), 0);
    auto felled = Named("FelledPine");
    EXPECT_EQ(int(felled.size()), trees - T().treeInstanceCount()) << "one trunk per felled tree";
    // At least, not exactly: `standing` counts only solid trees in range, while the trunks match
    // every tree removed.
    EXPECT_GE(int(felled.size()), standing);
    EXPECT_EQ(Named("Blast").size(), 1u);

    Frames(5 * 60);
    EXPECT_TRUE(Named("Blast").empty()) << "the effect is gone";
    int lying = 0;
    // An up vector with a dot product below 0.5 is tilted more than 60 degrees from vertical.
    for (Entity* f : felled) lying += Vec3::Dot(f->transform().up(), Vec3::Up()) < 0.5f;
    // Four fifths in whole numbers: of 12 trunks, 10 must lie down (100 >= 96), as 9 give only 90.
    EXPECT_GE(lying * 10, int(felled.size()) * 8) << lying << " of " << felled.size() << " trunks lie down";
}

TEST_F(ClearingTest, RocksLieOffTheRoadOnTheGroundAndSignpostsStandOnIt) {
    auto* rocks = S().Find("Rocks");
    ASSERT_NE(rocks, nullptr);
    int placed = 0;
    for (const auto& w : rocks->children()) {
        Entity& r = *w.lock();
        Vec3 p = r.transform().position();
        SCOPED_TRACE(r.name());
        ASSERT_GT(p.y, 0) << "moved from below the terrain onto it";
        EXPECT_NEAR(p.y, T().SampleHeight(p), 0.6f);
        EXPECT_GT(RouteDistance(p), 10.0f) << "the density map is black along the road";
        ++placed;
    }
    // Without this minimum, an empty "Rocks" would pass, since the loop would check nothing.
    EXPECT_GE(placed, 30);
    for (const char* sign : {"Signs/Sign1", "Signs/Sign2", "Signs/Sign3"}) {
        Vec3 p = S().Find(sign)->transform().position();
        EXPECT_NEAR(p.y, T().SampleHeight(p), 0.05f) << sign;
    }
}

}  // namespace
}  // namespace th::test

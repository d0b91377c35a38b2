// Tree felling on a real terrain with real bodies: which trees fall (a sphere, the boundary, height
// included), what is kept and in which order, one replacement per felled tree, the effect, the force the
// replacements get, the "Fire1" trigger, and a blast without a terrain.

#include <cmath>

#include "WorldFixture.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/world/TreeExplosion.h"

namespace th::test {
namespace {

class TreeExplosionTest : public WorldTest {
protected:
    void SetUp() override { LoadFile("blast.json"); }
    TreeExplosion& Blaster() { return On<TreeExplosion>("Blaster"); }
    // A tree whose foot is at world point `foot` (the terrain's corner is (-64, 0, -64), its size
    // 128 × 64 × 128, so whole and half metres give exact normalised positions).
    static TreeInstance Tree(Vec3 foot, int kind = 0) {
        TreeInstance t;
        t.position = {(foot.x + 64) / 128, foot.y / 64, (foot.z + 64) / 128};
        t.prototypeIndex = kind;
        return t;
    }
    int Felled() const { return int(Named("DeadTree").size()); }
    int Effects() const { return int(Named("Boom").size()); }
};

TEST_F(TreeExplosionTest, TreesCloserThanTheRangeFallInASphereHeightIncluded) {
    struct Case {
        const char* what;
        Vec3 centre, foot;
        bool felled;
    };
    const Case cases[] = {
        {"exactly at the range stays", {0, 0, 0}, {30, 0, 0}, false},
        {"a quarter metre closer falls", {0, 0, 0}, {29.75f, 0, 0}, true},
        {"at the range on a diagonal stays", {0, 0, 0}, {18, 0, 24}, false},
        {"at the range behind and to the left stays", {0, 0, 0}, {-18, 0, -24}, false},
        {"straight below, deeper than the range, stays", {0, 40, 0}, {0, 0, 0}, false},
        {"straight below, within the range, falls", {0, 29.5f, 0}, {0, 0, 0}, true},
        {"near on the ground but far in height stays", {0, 20, 0}, {25, 0, 0}, false},
        {"above the centre within the range falls", {0, 0, 0}, {0, 29.5f, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadFile("blast.json");
        At("Blaster").transform().SetPosition(c.centre);
        TerrainOf().SetTreeInstances({Tree(c.foot)});
        Blaster().Explode();
        EXPECT_EQ(TerrainOf().treeInstanceCount(), c.felled ? 0 : 1);
        EXPECT_EQ(Felled(), c.felled ? 1 : 0);
    }
}

TEST_F(TreeExplosionTest, KeptTreesAreWrittenBackOnceUnchangedAndInOrder) {
    std::vector<TreeInstance> trees;
    for (int i = 0; i < 12; ++i) {
        // Every third tree stands within the range; the others stand 40 m and more away.
        Vec3 foot = i % 3 == 0 ? Vec3(float(i), 0, 5) : Vec3(40 + float(i), 0, float(-i));
        TreeInstance t = Tree(foot, i % 2);
        t.widthScale = 0.5f + 0.1f * float(i);
        t.heightScale = 1.5f - 0.05f * float(i);
        t.rotation = 30.0f * float(i);
        t.color = {0.1f * float(i % 10), 0.5f, 0.9f, 1};
        t.lightmapColor = {0.2f, 0.3f, 0.4f, 0.5f};
        trees.push_back(t);
    }
    TerrainOf().SetTreeInstances(trees);
    std::vector<TreeInstance> expected;
    for (size_t i = 0; i < trees.size(); ++i)
        if (i % 3 != 0) expected.push_back(trees[i]);
    int version = TerrainOf().version();
    Blaster().Explode();
    EXPECT_EQ(TerrainOf().treeInstances(), expected);
    EXPECT_EQ(TerrainOf().version(), version + 1) << "one assignment";
    EXPECT_EQ(Felled(), 4);

    // Nothing in range: the effect all the same, and the list written back as it was.
    version = TerrainOf().version();
    Blaster().Explode();
    EXPECT_EQ(TerrainOf().treeInstances(), expected);
    EXPECT_EQ(TerrainOf().version(), version + 1);
    EXPECT_EQ(Felled(), 4);
    EXPECT_EQ(Effects(), 2);
}

TEST_F(TreeExplosionTest, EveryFelledTreeGetsOneReplacementAtItsFootWhateverItsKind) {
    // Kinds 0 and 1 exist; 7 is not a kind of this terrain, which does not matter here.
    std::vector<TreeInstance> trees{Tree({3, 0, 4}, 0), Tree({-5, 0, 2}, 1), Tree({0, 0, -9}, 7),
                                    Tree({12, 0, 0}, 1), Tree({50, 0, 50}, 0)};
    trees[0].rotation = 77;
    trees[0].widthScale = 2;
    TerrainOf().SetTreeInstances(trees);
    Blaster().Explode();
    auto felled = Named("DeadTree");
    ASSERT_EQ(felled.size(), 4u);
    const Vec3 feet[] = {{3, 0, 4}, {-5, 0, 2}, {0, 0, -9}, {12, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT((felled[i]->transform().position() - feet[i]).Magnitude(), 1e-4f);
        // The tree's own turn and scale are not carried over.
        EXPECT_LT(Quat::Angle(felled[i]->transform().rotation(), Quat::Identity()), 1e-3f);
        EXPECT_EQ(felled[i]->transform().localScale(), Vec3(1, 1, 1));
    }
    EXPECT_EQ(TerrainOf().treeInstanceCount(), 1);
    EXPECT_EQ(Effects(), 1);
    EXPECT_LT((Named("Boom")[0]->transform().position() - Vec3(0, 0, 0)).Magnitude(), 1e-5f);
}

TEST_F(TreeExplosionTest, TwoBlastsFromOneSpotFellTheTreesOnce) {
    TerrainOf().SetTreeInstances({Tree({1, 0, 1}), Tree({-2, 0, 6}), Tree({10, 0, -10}), Tree({60, 0, 0})});
    Blaster().Explode();
    Frames(1);
    Blaster().Explode();
    EXPECT_EQ(Felled(), 3);
    EXPECT_EQ(Effects(), 2);
    EXPECT_EQ(TerrainOf().treeInstanceCount(), 1);
}

// A tree hanging free of the ground (no gravity, no contact) shows the push of one physics step: the
// strength, the centre, the fall-off over the radius (range × 5 + 20) and the apparent centre 20 m above
// the blast (upwards modifier −20), applied at the point of the tree nearest the blast.
TEST_F(TreeExplosionTest, TheReplacementIsThrownByTheExplosionForceWithItsSpinCapped) {
    Blaster().DeadReplace = TemplateRef{"FloatingTree"};
    At("Blaster").transform().SetPosition({0, 10, 0});
    TerrainOf().SetTreeInstances({Tree({10, 10, 0})});
    Blaster().Explode();
    auto trees = Named("FloatingTree");
    ASSERT_EQ(trees.size(), 1u);
    Rigidbody& rb = *trees[0]->GetComponent<Rigidbody>();
    EXPECT_EQ(rb.maxAngularVelocity, 1.0f);
    int64_t steps = scene().Service<PhysicsWorld>().stepCount();
    Frames(1);
    ASSERT_EQ(scene().Service<PhysicsWorld>().stepCount(), steps + 1);

    // Nearest point of the trunk (radius 0.3) to the blast: (9.7, 10, 0), 9.7 m away.
    const float falloff = 1 - 9.7f / 170.0f;
    const Vec3 direction = (Vec3(9.7f, 10, 0) - Vec3(0, 30, 0)).Normalized();
    const float dv = 30000 * falloff / 60.0f / 60.0f;  // N for one 1/60 s step on 60 kg
    Vec3 v = rb.velocity();
    EXPECT_NEAR(v.Magnitude(), dv, dv * 0.02f);
    EXPECT_GT(Vec3::Dot(v.Normalized(), direction), 0.999f) << "down and away, not up";
    EXPECT_LE(rb.angularVelocity().Magnitude(), 1.0f + 1e-4f);
    EXPECT_GT(rb.angularVelocity().Magnitude(), 0.5f) << "pushed off its centre, it turns as fast as allowed";
}

TEST_F(TreeExplosionTest, Fire1GoingDownBlastsOncePerPress) {
    TerrainOf().SetTreeInstances({Tree({1, 0, 1})});
    Frames(2);
    EXPECT_EQ(Effects(), 0) << "nothing without the button";
    engine->input().SetKey("Fire1", true);
    Frames(1);
    EXPECT_EQ(Effects(), 1);
    EXPECT_EQ(Felled(), 1);
    Frames(3);  // held down
    EXPECT_EQ(Effects(), 1);
    engine->input().SetKey("Fire1", false);
    Frames(1);
    engine->input().SetKey("Fire1", true);
    Frames(1);
    EXPECT_EQ(Effects(), 2);
}

TEST_F(TreeExplosionTest, WithoutAnActiveTerrainOnlyTheEffectAppears) {
    TerrainOf().SetTreeInstances({Tree({1, 0, 1})});
    At("Terrain").SetActive(false);
    Blaster().Explode();
    EXPECT_EQ(Effects(), 1);
    EXPECT_EQ(Felled(), 0);
    EXPECT_EQ(Warnings("no active terrain"), 1);
}

}  // namespace
}  // namespace th::test

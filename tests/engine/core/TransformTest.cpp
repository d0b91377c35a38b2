// Transforms: parenting with and without keeping the world pose, directions, look-at; world poses read
// through a hierarchy stay right after any change above or at the entity, however the change is made.
#include "CoreTestSupport.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace th;
using namespace th::test;

namespace {

using TransformTest = CoreTest;

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalPose) {
    Scene& s = Load("probe.json");
    Entity& parent = s.CreateEntity("P");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(Quat::Euler(0, 90, 0));
    Entity& a = s.CreateEntity("Keep");
    a.transform().SetPosition({0, 0, 5});
    a.transform().SetParent(&parent.transform(), true);
    EXPECT_EQ(a.transform().position(), Vec3(0, 0, 5));
    EXPECT_TRUE(a.transform().IsChildOf(parent.transform()));
    Entity& b = s.CreateEntity("Local");
    b.transform().SetLocalPosition({0, 0, 5});
    b.transform().SetParent(&parent.transform(), false);
    // local (0,0,5) under a parent turned 90 degrees right lies 5 m to its right.
    Vec3 p = b.transform().position();
    EXPECT_NEAR(p.x, 15, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    EXPECT_FALSE(parent.transform().SetParent(&b.transform()));  // no cycles
    // The parent's turn makes world right the child's forward.
    EXPECT_NEAR(b.transform().InverseTransformDirection(Vec3::Right()).z, 1, 1e-5);
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTarget) {
    Scene& s = Load("probe.json");
    Entity& e = s.CreateEntity("Eye");
    e.transform().SetPosition({0, 10, 0});
    e.transform().LookAt({0, 0, 0});
    Vec3 f = e.transform().forward();
    EXPECT_NEAR(f.y, -1, 1e-5);
}

// A root, a middle child and a leaf below it, with turns and scales on the way, and another root to move
// them under.
class TransformHierarchyTest : public CoreTest {
public:
    TransformHierarchyTest() {
        Scene& s = Load("probe.json");
        other = &s.CreateEntity("Other");
        root = &s.CreateEntity("Root");
        mid = &s.CreateEntity("Mid", root);
        leaf = &s.CreateEntity("Leaf", mid);
        other->transform().SetPositionAndRotation({-4, 2, 9}, Quat::Euler(10, 70, 0));
        root->transform().SetPositionAndRotation({1, 2, 3}, Quat::Euler(0, 30, 0));
        mid->transform().SetLocalPosition({0, 1, 2});
        mid->transform().SetLocalRotation(Quat::Euler(20, 0, 5));
        mid->transform().SetLocalScale({2, 2, 2});
        leaf->transform().SetLocalPosition({1, 0, 0.5f});
    }
    // The world pose worked out from the local poses alone, parent by parent.
    static void Composed(const Entity& e, Vec3& p, Quat& q, Vec3& s) {
        p = e.transform().localPosition();
        q = e.transform().localRotation();
        s = e.transform().localScale();
        for (const Entity* a = e.parent(); a; a = a->parent()) {
            const Transform& t = a->transform();
            p = t.localPosition() + t.localRotation() * Vec3::Scale(t.localScale(), p);
            q = t.localRotation() * q;
            s = Vec3::Scale(t.localScale(), s);
        }
    }
    void ExpectCurrent(const char* after) {
        for (const Entity* e : {root, mid, leaf}) {
            Vec3 p, s;
            Quat q;
            Composed(*e, p, q, s);
            EXPECT_LT(Vec3::Distance(e->transform().position(), p), 1e-4f) << after << ": " << e->name();
            EXPECT_GT(std::fabs(Quat::Dot(e->transform().rotation(), q)), 0.99999f)
                << after << ": " << e->name();
            EXPECT_LT(Vec3::Distance(e->transform().lossyScale(), s), 1e-4f) << after << ": " << e->name();
        }
    }
    Entity* other = nullptr;
    Entity* root = nullptr;
    Entity* mid = nullptr;
    Entity* leaf = nullptr;
};

TEST_F(TransformHierarchyTest, AReadWorldPoseFollowsEveryChangeAboveIt) {
    struct Change {
        const char* what;
        std::function<void(TransformHierarchyTest&)> apply;
    };
    const std::vector<Change> changes = {
        {"root moved",
         [](TransformHierarchyTest& t) {
             t.root->transform().SetPosition({5, 0, -2});
         }},
        {"root turned in place",
         [](TransformHierarchyTest& t) {
             t.root->transform().Rotate({0, 15, 0});
         }},
        {"root turned about the world",
         [](TransformHierarchyTest& t) {
             t.root->transform().Rotate({1, 0, 0}, 25, Space::World);
         }},
        {"middle scaled",
         [](TransformHierarchyTest& t) {
             t.mid->transform().SetLocalScale({1, 3, 0.5f});
         }},
        {"middle moved along itself",
         [](TransformHierarchyTest& t) {
             t.mid->transform().Translate({0, 0, 1});
         }},
        {"middle looks elsewhere",
         [](TransformHierarchyTest& t) {
             t.mid->transform().LookAt({10, 10, 10});
         }},
        {"root put under another, world pose kept",
         [](TransformHierarchyTest& t) { t.root->transform().SetParent(&t.other->transform(), true); }},
        {"the other moved",
         [](TransformHierarchyTest& t) {
             t.other->transform().SetPosition({0, -3, 1});
         }},
        {"middle put under the other, local pose kept",
         [](TransformHierarchyTest& t) { t.mid->transform().SetParent(&t.other->transform(), false); }},
        {"middle moved to the scene root",
         [](TransformHierarchyTest& t) { t.mid->transform().SetParent(nullptr, true); }},
        {"leaf set in world terms",
         [](TransformHierarchyTest& t) {
             t.leaf->transform().SetPositionAndRotation({3, 3, 3}, Quat::Euler(0, 0, 45));
         }},
    };
    ExpectCurrent("start");
    for (const Change& c : changes) {
        // Read everything first, so each change meets poses already worked out.
        ExpectCurrent(c.what);
        c.apply(*this);
        ExpectCurrent(c.what);
    }
}

}  // namespace

// Transforms: parenting with and without keeping the world pose, directions, look-at.
#include "CoreTestSupport.h"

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

}  // namespace

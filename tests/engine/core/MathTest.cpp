#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace th;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Vec3, EqualityIsBySquaredDistanceBelow1e10) {
    EXPECT_TRUE(Vec3(1, 2, 3) == Vec3(1, 2, 3 + 9e-6f));   // squared difference 8.1e-11
    EXPECT_FALSE(Vec3(1, 2, 3) == Vec3(1, 2, 3 + 2e-5f));  // 4e-10
    EXPECT_TRUE(Vec3() == Vec3::Zero());
}

TEST(Vec3, CrossFollowsLeftHandedAxes) {
    // Up x forward = right: the basis LookRotation relies on.
    ExpectVec(Vec3::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
    ExpectVec(Vec3::Cross(Vec3::Forward(), Vec3::Right()), Vec3::Up());
}

TEST(Vec3, NormalizedOfTinyVectorIsZero) {
    EXPECT_EQ(Vec3(1e-7f, 0, 0).Normalized(), Vec3::Zero());
    ExpectVec(Vec3(3, 0, 4).Normalized(), Vec3(0.6f, 0, 0.8f));
}

TEST(Quat, EulerRotatesEachAxisTheLeftHandedWay) {
    struct Case {
        Vec3 euler, input, expected;
    } cases[] = {
        {{0, 90, 0}, Vec3::Forward(), Vec3::Right()},  // yaw right turns forward to the right
        {{90, 0, 0}, Vec3::Forward(), Vec3::Down()},   // pitch 90 looks straight down
        {{0, 0, 90}, Vec3::Right(), Vec3::Up()},       // roll 90 lifts the right axis
        {{0, -90, 0}, Vec3::Forward(), Vec3::Left()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler" << c.euler);
        ExpectVec(Quat::Euler(c.euler) * c.input, c.expected);
    }
}

TEST(Quat, EulerAppliesZThenXThenY) {
    Quat q = Quat::Euler(30, 40, 50);
    Quat composed = Quat::AngleAxis(40, Vec3::Up()) * Quat::AngleAxis(30, Vec3::Right()) *
                    Quat::AngleAxis(50, Vec3::Forward());
    EXPECT_TRUE(q == composed);
    // Worked value: forward after z (no effect), x 30 (down-tilt), then y 40.
    Vec3 f = q * Vec3::Forward();
    ExpectVec(f, Vec3(std::sin(40 * kDeg2Rad) * std::cos(30 * kDeg2Rad), -std::sin(30 * kDeg2Rad),
                      std::cos(40 * kDeg2Rad) * std::cos(30 * kDeg2Rad)));
}

TEST(Quat, ProductAppliesRightOperandFirst) {
    Quat yaw = Quat::Euler(0, 90, 0), pitch = Quat::Euler(90, 0, 0);
    // pitch first (forward -> down), then yaw leaves down as down.
    ExpectVec((yaw * pitch) * Vec3::Forward(), Vec3::Down());
    // yaw first (forward -> right), then pitch about x leaves right as right.
    ExpectVec((pitch * yaw) * Vec3::Forward(), Vec3::Right());
}

TEST(Quat, EulerAnglesRoundTrip) {
    Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 0}, {45, 45, 0}, {0, 0, 0}};
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e);
        ExpectVec(Quat::Euler(e).EulerAngles(), e, 1e-2f);
    }
}

TEST(Quat, LerpIsNormalisedAndClampsItsFactor) {
    Quat a = Quat::Identity(), b = Quat::Euler(0, 90, 0);
    Quat mid = Quat::Lerp(a, b, 0.5f);
    EXPECT_NEAR(Quat::Dot(mid, mid), 1.0f, 1e-6f);
    EXPECT_NEAR(Quat::Angle(a, mid), 45.0f, 1e-3f);
    EXPECT_TRUE(Quat::Lerp(a, b, 2.0f) == b);
    EXPECT_TRUE(Quat::Lerp(a, b, -1.0f) == a);
}

TEST(Quat, LookRotationPointsForwardWithUpHint) {
    Quat q = Quat::LookRotation(Vec3(1, 0, 0), Vec3::Up());
    ExpectVec(q * Vec3::Forward(), Vec3::Right());
    ExpectVec(q * Vec3::Up(), Vec3::Up());
    Quat down = Quat::LookRotation(Vec3(0, -1, 0), Vec3::Forward());
    ExpectVec(down * Vec3::Forward(), Vec3::Down());
    ExpectVec(down * Vec3::Up(), Vec3::Forward());
    // Up parallel to forward still gives a valid rotation looking that way.
    ExpectVec(Quat::LookRotation(Vec3::Up(), Vec3::Up()) * Vec3::Forward(), Vec3::Up());
    EXPECT_TRUE(Quat::LookRotation(Vec3::Zero()) == Quat::Identity());
}

TEST(Quat, InverseUndoes) {
    Quat q = Quat::Euler(12, 34, 56);
    ExpectVec(q.Inverse() * (q * Vec3(1, 2, 3)), Vec3(1, 2, 3));
}

TEST(Math, Repeat360AndClamp01) {
    EXPECT_FLOAT_EQ(Repeat360(-20), 340);
    EXPECT_FLOAT_EQ(Repeat360(720), 0);
    EXPECT_FLOAT_EQ(Clamp01(1.5f), 1);
    EXPECT_FLOAT_EQ(Clamp01(-0.5f), 0);
}

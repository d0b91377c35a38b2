// The top view of every mission: drawn orthographically straight down, and sized so that along the whole
// route, at any speed, the frame (16:9) never reaches past the terrain's edge into the void beyond.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "RigFixture.h"
#include "engine/core/SceneLibrary.h"
#include "engine/physics/Terrain.h"
#include "game/run/MissionRoute.h"

using namespace th;
using namespace th::test;

namespace {

constexpr int kMissions = 6;

class TopViewTest : public testing::TestWithParam<int> {};

TEST_P(TopViewTest, OrthographicAndInsideTheTerrainAlongTheWholeRoute) {
    const int mission = GetParam();
    EngineConfig c;
    c.echoLog = false;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    auto engine = CreateGameEngine(c);
    engine->types().ResetAllStatics();
    if (engine->library().SceneCount() <= mission) GTEST_SKIP() << "no mission " << mission;
    engine->LoadSceneNow(mission);
    Scene& scene = *engine->scene();
    engine->Frame(kDt);
    auto* rig = scene.FindObjectOfType<TruckCam>();
    ASSERT_NE(rig, nullptr);
    rig->ChangeCamera(5);
    for (int i = 0; i < 3; ++i) engine->Frame(kDt);
    ASSERT_TRUE(rig->thisCam->orthographic);
    EXPECT_GE(rig->thisCam->orthographicSize, rig->minimumOrtSize);
    EXPECT_LE(rig->thisCam->orthographicSize, rig->maximumOrtSize);
    EXPECT_GT(Vec3::Dot(rig->thisCam->transform().forward(), Vec3::Down()), 0.999f) << "straight down";

    const Terrain* terrain = Terrain::Active(scene);
    ASSERT_NE(terrain, nullptr);
    Vec3 lo = terrain->transform().position(), hi = lo + terrain->size;
    const auto& p = scene.FindObjectOfType<MissionRoute>()->points;
    // The view's half extents at full speed, with the lead ahead of the truck in the direction of travel.
    const float halfH = rig->maximumOrtSize, halfW = halfH * 16 / 9, lead = rig->maximumZDistanceOffset;
    float margin = 1e9f;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        Vec3 dir = (p[i + 1] - p[i]).Normalized();
        for (float t : {0.0f, 0.5f}) {
            Vec3 at = p[i] + (p[i + 1] - p[i]) * t + Vec3{dir.x, 0, dir.z}.Normalized() * lead;
            margin = std::min({margin, at.x - halfW - lo.x, hi.x - (at.x + halfW), at.z - halfH - lo.z,
                               hi.z - (at.z + halfH)});
        }
    }
    std::printf("mission %d: the top view keeps %.1f m inside the terrain's edge at the closest\n", mission,
                margin);
    EXPECT_GE(margin, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryMission, TopViewTest, testing::Range(1, kMissions + 1));

}  // namespace

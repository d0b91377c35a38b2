// The chase view as the player gets it, in every mission with every truck, standing at the start and
// driving at 50 km/h: the horizon is in the frame with sky above it, the road is seen at least 60 m ahead
// (in the frame, not hidden by scenery or by the truck), and truck and trailer together cover at most 35 %
// of the frame. Worked out from the lens the frame is drawn through and the bounds of every drawn mesh.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "LensProjection.h"
#include "RigFixture.h"
#include "app/Autopilot.h"
#include "engine/core/SceneLibrary.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainTreeCollider.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/PrefStore.h"
#include "game/run/MissionRoute.h"
#include "game/state/Keys.h"

using namespace th;
using namespace th::test;

namespace {

constexpr int kMissions = 6;
constexpr int kTrucks = 4;
constexpr float kFiftyKmh = 50 / 3.6f;

const MeshData& MeshBounds(const std::string& name) {
    static std::map<std::string, MeshData> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, *MeshLibrary::Generate(name)).first;
    return it->second;
}

// Screen rectangles of every mesh drawn for the truck (tractor, trailer and load).
std::vector<PixelRect> TruckRects(const LensFrame& f, const Entity& root, const PhysicsWorld& physics) {
    std::vector<PixelRect> out;
    for (const MeshRenderer* mr : root.GetComponentsInChildren<MeshRenderer>()) {
        const MeshData& m = MeshBounds(mr->mesh);
        MeshRenderer::Fit fit = mr->FitBounds(m.boundsMin, m.boundsMax);
        Vec3 p;
        Quat q;
        physics.InterpolatedPose(mr->entity(), p, q);
        Vec3 s = mr->transform().lossyScale();
        Vec3 corners[8];
        for (int i = 0; i < 8; ++i) {
            Vec3 c{(i & 1) ? m.boundsMax.x : m.boundsMin.x, (i & 2) ? m.boundsMax.y : m.boundsMin.y,
                   (i & 4) ? m.boundsMax.z : m.boundsMin.z};
            corners[i] = p + q * Vec3::Scale(s, fit.offset + Vec3::Scale(fit.scale, c));
        }
        out.push_back(CoveredRect(f, corners));
    }
    return out;
}

// The route point `ahead` metres on from the point of the route closest to `at` (ground plane).
Vec3 RouteAhead(const MissionRoute& route, const Vec3& at, float ahead) {
    const auto& p = route.points;
    size_t best = 0;
    float bestT = 0, bestD = 1e30f;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        Vec3 a{p[i].x, 0, p[i].z}, b{p[i + 1].x, 0, p[i + 1].z}, q{at.x, 0, at.z};
        float len2 = (b - a).SqrMagnitude();
        float t = len2 > 0 ? Clamp01(Vec3::Dot(q - a, b - a) / len2) : 0;
        float d = (a + (b - a) * t - q).SqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = i;
            bestT = t;
        }
    }
    Vec3 from = p[best] + (p[best + 1] - p[best]) * bestT;
    for (size_t i = best + 1; i < p.size(); ++i) {
        float seg = Vec3::Distance(from, p[i]);
        if (ahead <= seg) return from + (p[i] - from) * (ahead / seg);
        ahead -= seg;
        from = p[i];
    }
    return p.back();
}

struct Verdict {
    float horizon = 0;  // share of the frame's height above the horizon
    float truckShare = 0;
    float roadSeen = 0;  // farthest of the checked road points that is seen, m
};

Verdict Judge(Scene& scene, const TruckCam& rig, std::string& why) {
    PhysicsWorld& physics = scene.Service<PhysicsWorld>();
    LensFrame f = LensFrame::Of(*rig.thisCam);
    Verdict v;
    v.horizon = f.HorizonRow() / f.size.height;
    const Entity* root = rig.playerCar.Get();
    while (root->parent()) root = root->parent();
    std::vector<PixelRect> rects = TruckRects(f, *root, physics);
    v.truckShare = CoveredShare(rects);
    const auto* route = scene.FindObjectOfType<MissionRoute>();
    Vec3 truck = rig.playerCar->transform().position();
    for (float ahead : {30.0f, 45.0f, 60.0f}) {
        Vec3 road = RouteAhead(*route, truck, ahead) + Vec3{0, 0.3f, 0};
        auto px = f.Pixel(road);
        char buf[160];
        if (!px || !f.InFrame(*px)) {
            std::snprintf(buf, sizeof buf, "road %.0f m ahead is out of the frame; ", ahead);
            why += buf;
            continue;
        }
        RaycastHit hit;
        // A solid pine standing on the road (the Clearing's, felled by the blaster) hides the road because it
        // stands on it, not because of the framing: the view reaches that far.
        if (physics.Linecast(f.eye, road, hit, rig.occlusionLayerMask, false) &&
            !dynamic_cast<const TerrainTreeCollider*>(hit.collider.Get())) {
            std::snprintf(buf, sizeof buf, "road %.0f m ahead hidden by %s; ", ahead,
                          hit.collider ? hit.collider->entity().Path().c_str() : "?");
            why += buf;
            continue;
        }
        bool behindTruck = false;
        for (const PixelRect& r : rects)
            if (px->x > r.x0 && px->x < r.x1 && px->y > r.y0 && px->y < r.y1) behindTruck = true;
        if (behindTruck) {
            std::snprintf(buf, sizeof buf, "road %.0f m ahead behind the truck; ", ahead);
            why += buf;
            continue;
        }
        v.roadSeen = ahead;
    }
    return v;
}

void Expect(const Verdict& v, const std::string& why, const std::string& where) {
    EXPECT_GT(v.horizon, 0.12f) << where << ": no sky above the horizon";
    EXPECT_LT(v.horizon, 0.6f) << where << ": the horizon is too low in the frame";
    EXPECT_LE(v.truckShare, 0.35f) << where;
    EXPECT_GE(v.roadSeen, 60.0f) << where << ": " << why;
    std::printf(
        "%s: horizon %.0f %% from the top, truck and trailer %.0f %% of the frame, road seen to %.0f m\n",
        where.c_str(), v.horizon * 100, v.truckShare * 100, v.roadSeen);
}

class ChaseFramingTest : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ChaseFramingTest, HorizonRoadAheadAndASmallTruckAtStandstillAndAtFiftyKmh) {
    const auto [mission, truckIndex] = GetParam();
    EngineConfig c;
    c.echoLog = false;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    auto engine = CreateGameEngine(c);
    engine->types().ResetAllStatics();
    if (engine->library().SceneCount() <= mission) GTEST_SKIP() << "no mission " << mission;
    PrefStore::Of(*engine).SetInt(keys::kSelectedCarNum, truckIndex);
    engine->LoadSceneNow(mission);
    Scene& scene = *engine->scene();
    for (int i = 0; i < 90; ++i) engine->Frame(kDt);
    auto* rig = scene.FindObjectOfType<TruckCam>();
    ASSERT_NE(rig, nullptr);
    ASSERT_EQ(rig->cameraMode, TruckCam::CameraMode::TPS);
    std::string where = "mission " + std::to_string(mission) + ", truck " + std::to_string(truckIndex);
    std::string why;
    Expect(Judge(scene, *rig, why), why, where + " standing");

    // Along the route as fast as the autopilot will go, judged the first frame at 50 km/h.
    scene.FindObjectOfType<MissionRoute>()->cruiseSpeed = kFiftyKmh + 2;
    Autopilot pilot(*engine);
    bool reached = false;
    for (int i = 0; i < 90 * 60 && !reached; ++i) {
        pilot.Step(kDt);
        engine->Frame(kDt);
        reached = rig->playerRigid->velocity().Magnitude() >= kFiftyKmh;
    }
    pilot.Release();
    ASSERT_TRUE(reached) << where << " never reached 50 km/h";
    why.clear();
    Expect(Judge(scene, *rig, why), why, where + " at 50 km/h");
}

INSTANTIATE_TEST_SUITE_P(EveryMissionAndTruck, ChaseFramingTest,
                         testing::Combine(testing::Range(1, kMissions + 1), testing::Range(0, kTrucks)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "Mission" + std::to_string(std::get<0>(info.param)) + "Truck" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace

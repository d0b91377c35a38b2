// Finding the way in a real mission: the speedometer and gear, the marker over the delivery zone with the
// distance left along the route, the route and the zone on the minimap, and result panels that say how
// the run went.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/Autopilot.h"
#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneLibrary.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Lens.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "game/camera/TruckCam.h"
#include "game/run/CanvasControl.h"
#include "game/run/CarLight.h"
#include "game/run/DeliveryMarker.h"
#include "game/run/MissionRoute.h"
#include "game/run/RunGauges.h"
#include "game/run/RunOutcome.h"
#include "game/state/Keys.h"

using namespace th;

namespace {

constexpr float kDt = 1.0f / 60.0f;
// Missions are the build table's scenes 1 to 6.
constexpr int kMissions = 6;

// The formatters are static and need no engine or scene, so they are called directly.
TEST(WayFindingFormats, LabelsReadAsAPlayerExpects) {
    // Speed is rounded to the nearest whole number and loses its sign, so -12.2 reads 12 when
    // reversing. A speed that is not a number reads as standing still.
    EXPECT_EQ(RunGauges::FormatSpeed(41.6f), "42 km/h");
    EXPECT_EQ(RunGauges::FormatSpeed(-12.2f), "12 km/h");
    EXPECT_EQ(RunGauges::FormatSpeed(NAN), "0 km/h");
    EXPECT_EQ(RunGauges::FormatGear(-1, false), "R");
    // The second argument wins over the gear number: gear 1 with it set reads "N".
    EXPECT_EQ(RunGauges::FormatGear(1, true), "N");
    EXPECT_EQ(RunGauges::FormatGear(4, false), "4");
    struct Case {
        float metres;
        const char* text;
    };
    // Short distances round to the nearest ten metres, so 434 gives 430 and 436 gives 440; 1240
    // switches to kilometres with one decimal. Negative and infinite distances read "0 m".
    for (Case c : {Case{0, "0 m"}, Case{434, "430 m"}, Case{436, "440 m"}, Case{994, "990 m"},
                   Case{1240, "1.2 km"}, Case{-5, "0 m"}, Case{INFINITY, "0 m"}})
        EXPECT_EQ(DeliveryMarker::FormatDistance(c.metres), c.text) << c.metres;
    // Seconds are cut, not rounded: 48.7 gives 0:48. A clock below zero is shown as 0:00.
    EXPECT_EQ(RunOutcome::FinishSummary(48.7f, 13, 15, 500, 250),
              "0:48 to spare, 13 of 15 logs, time bonuses +500 and +250.");
    EXPECT_EQ(RunOutcome::FinishSummary(-3, 15, 15, 200, 750),
              "0:00 to spare, 15 of 15 logs, time bonuses +200 and +750.");
}

// The same order as the run controller's checks: the clock first, then the tank, then the water.
TEST(WayFindingFormats, TheLossReasonFollowsTheRunControllersOrder) {
    EXPECT_EQ(RunOutcome::LossReason(0, 50, false), "Time ran out before the logs were delivered.");
    // All three causes hold here and the clock wins; in the next line the tank wins over the
    // water. Exactly zero already counts as run out for both time and fuel.
    EXPECT_EQ(RunOutcome::LossReason(-1, 0, true), "Time ran out before the logs were delivered.");
    EXPECT_EQ(RunOutcome::LossReason(30, 0, true), "The tank ran dry before the delivery zone.");
    EXPECT_EQ(RunOutcome::LossReason(30, 40, true), "The truck drove into the water.");
}

class WayFindingTest : public testing::Test {
protected:
    // A second call in one test replaces the engine, so references taken from the earlier scene
    // are dead afterwards. The statics are reset after the old engine is gone and before the new
    // scene loads, and the truck choice must be stored before loading.
    void Start(int mission, int truck = 1) {
        EngineConfig c;
        c.echoLog = false;
        c.assetDir = TIMBERHAUL_ASSET_DIR;
        engine = CreateGameEngine(c);
        engine->types().ResetAllStatics();
        PrefStore::Of(*engine).SetInt(keys::kSelectedCarNum, truck);
        engine->LoadSceneNow(mission);
        engine->Frame(kDt);
    }
    Scene& S() { return *engine->scene(); }
    // The path must name an entity that carries a Text, since both lookups are dereferenced
    // directly.
    Text& Label(const std::string& path) { return *S().Find(path)->GetComponent<Text>(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(kDt);
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(WayFindingTest, GaugesShowTheTrucksSpeedAndGear) {
    Start(1);
    auto& truck = *S().FindWithTag(tags::kVehicle)->GetComponent<VehicleController>();
    Frames(60);  // settled on its wheels
    EXPECT_EQ(Label("HUD/ControlPanel/Gauges/Gear").text, "N");
    EXPECT_EQ(Label("HUD/ControlPanel/Gauges/Speed").text, "0 km/h");
    engine->input().SetAxis("Vertical", 1);
    Frames(6 * 60);
    EXPECT_GT(truck.speedKmh(), 15);
    // The expected text comes from the truck's speed after the last frame, so the gauge may not
    // lag behind the vehicle by a visible amount.
    EXPECT_EQ(Label("HUD/ControlPanel/Gauges/Speed").text, RunGauges::FormatSpeed(truck.speedKmh()));
    EXPECT_EQ(Label("HUD/ControlPanel/Gauges/Gear").text, std::to_string(truck.gear()));
    EXPECT_GE(truck.gear(), 2);
}

TEST_F(WayFindingTest, TheMarkerCountsTheRouteDownAndPointsTheWay) {
    Start(1);
    const auto& route = *S().FindObjectOfType<MissionRoute>();
    Text& distance = Label("HUD/ControlPanel/ZoneMarker/Distance");
    Text& arrow = Label("HUD/ControlPanel/ZoneMarker/Arrow");
    auto& rect = *S().Find("HUD/ControlPanel/ZoneMarker")->GetComponent<RectTransform>();
    DeliveryMarker& marker = *S().Find("HUD/ControlPanel/ZoneMarker")->GetComponent<DeliveryMarker>();
    // The minimap and the view buttons take the right edge: the marker keeps out of them.
    EXPECT_GE(marker.MarginRight, 300);
    Frames(2);
    // The truck still stands at the start, so the distance left is the whole route.
    EXPECT_EQ(distance.text, DeliveryMarker::FormatDistance(route.Length()));

    Autopilot pilot(*engine);
    // Larger than any route, so the first second's comparison passes.
    float last = 1e9f;
    for (int second = 0; second < 25; ++second) {
        for (int i = 0; i < 60; ++i) {
            // The pilot steers before the frame runs, so each frame acts on fresh input.
            pilot.Step(kDt);
            engine->Frame(kDt);
        }
        // The number is read up to the first character that is not part of it: "1.2 km" gives 1.2,
        // then 1200 metres. Rounding may repeat a value from one second to the next, but it must
        // not rise.
        float shown = std::stof(distance.text);
        if (distance.text.find("km") != std::string::npos) shown *= 1000;
        EXPECT_LE(shown, last + 1) << "second " << second;
        last = shown;
        // Whole on the screen and clear of the HUD's gauges and buttons at its edges, wherever the zone is.
        Rect r = rect.ScreenRect();
        Vec2 screen = engine->input().screenSize();
        // Margins are in the canvas's own units and the scale turns them into screen pixels: a
        // margin of 300 at scale 0.5 keeps 150 pixels free. Half a pixel is allowed for rounding.
        float k = rect.scale();
        EXPECT_GE(r.min.x, marker.MarginLeft * k - 0.5f) << "second " << second;
        EXPECT_GE(r.min.y, marker.MarginBottom * k - 0.5f) << "second " << second;
        EXPECT_LE(r.max.x, screen.x - marker.MarginRight * k + 0.5f) << "second " << second;
        EXPECT_LE(r.max.y, screen.y - marker.MarginTop * k + 0.5f) << "second " << second;
    }
    pilot.Release();
    EXPECT_LT(last, route.Length() - 150) << "the count went down while driving";

    // A zone behind the truck: the marker waits at a side of the open picture and points there.
    marker.Zone = RefTo(S().Find("SpawnPoint"));
    // The new target takes effect when the marker next updates. The truck has driven away from the
    // spawn point, which therefore lies behind it.
    Frames(2);
    // The two characters are the left and right triangles. Either side is accepted, but the checks
    // below require the marker to rest against the margin on the side its arrow points to.
    EXPECT_TRUE(arrow.text == "\u25C0" || arrow.text == "\u25B6") << arrow.text;
    Rect r = rect.ScreenRect();
    Vec2 screen = engine->input().screenSize();
    float k = rect.scale();
    if (arrow.text == "\u25C0")
        EXPECT_NEAR(r.min.x, marker.MarginLeft * k, 1);
    else
        EXPECT_NEAR(r.max.x, screen.x - marker.MarginRight * k, 1);
}

TEST_F(WayFindingTest, RemainingDistanceDoesNotJumpBackWhereTheRouteComesNearItself) {
    Start(1);
    Entity& e = S().CreateEntity("Loop");
    // The route is only data for the calls below; the loaded scene serves to own its entity.
    auto& loop = e.AddComponent<MissionRoute>();
    // Out 100 m east, 10 m north and back west again 10 m from the way out.
    loop.points = {{0, 0, 0}, {100, 0, 0}, {100, 0, 10}, {0, 0, 10}};
    // Carried from call to call by the caller, it remembers how far along the route the truck has
    // come; -1 means nothing has been matched yet.
    int progress = -1;
    // The whole loop is 100 + 10 + 100 = 210 m.
    EXPECT_NEAR(DeliveryMarker::RemainingAlong(loop, {0, 0, 0}, progress), 210, 0.5f);
    // The truck is walked along in 5 m steps because the result depends on the earlier calls, not
    // on the position alone.
    for (float x = 0; x <= 100; x += 5) DeliveryMarker::RemainingAlong(loop, {x, 0, 0}, progress);
    DeliveryMarker::RemainingAlong(loop, {100, 0, 6}, progress);
    // These points lie 1 m from the way back and 9 m from the way out. Matched to the way out, x =
    // 40 would leave 60 + 10 + 100 = 170 m instead of 40.
    for (float x = 100; x >= 40; x -= 5) DeliveryMarker::RemainingAlong(loop, {x, 0, 9}, progress);
    // 40 m from the end on the way back, although the way out passes 9 m away.
    EXPECT_NEAR(DeliveryMarker::RemainingAlong(loop, {40, 0, 6}, progress), 40, 0.5f);
}

TEST_F(WayFindingTest, LostAndDeliveredRunsSayHowTheyWent) {
    struct Case {
        const char* how;
        const char* reason;
    };
    for (Case c : {Case{"time", "Time ran out before the logs were delivered."},
                   Case{"fuel", "The tank ran dry before the delivery zone."},
                   Case{"water", "The truck drove into the water."}}) {
        SCOPED_TRACE(c.how);
        // A fresh start for each cause resets the static clock and water flag, so one case cannot
        // decide the next one's reason.
        Start(2);
        auto& control = *S().FindObjectOfType<CanvasControl>();
        // Less than one frame of 1/60 s, so the clock runs out in the next frame.
        if (std::string(c.how) == "time") CanvasControl::currentTime = 0.01f;
        if (std::string(c.how) == "fuel") control.FuelCount = 0.01f;
        if (std::string(c.how) == "water") CanvasControl::aracTersmi = true;
        // The panel appears some time after the loss itself, so the wait has to outlast that
        // delay.
        Frames(3 * 60);
        ASSERT_TRUE(control.IsLost());
        EXPECT_TRUE(control.GameOverPanel->activeInHierarchy());
        EXPECT_EQ(Label("HUD/GameOverPanel/Box/Reason").text, c.reason);
    }
    Start(1);
    auto& control = *S().FindObjectOfType<CanvasControl>();
    Frames(60);
    // Must come before the finish values are filled in, which is when the bonuses are drawn; their
    // order here is their order in the summary.
    engine->random().Force({4, 1});  // the time bonuses 750 and 250
    control.FillFinishValues();
    Frames(2);
    EXPECT_EQ(Label("HUD/FinishPanel/Box/Summary").text,
              RunOutcome::FinishSummary(CanvasControl::currentTime, 15, 15, 750, 250));
}

TEST_F(WayFindingTest, AnOverturnedTruckIsToldHowToStartAgain) {
    Start(1);
    Entity& hint = *S().Find("HUD/ControlPanel/OverturnedHint");
    // The hint stays hidden while the truck is upright.
    EXPECT_FALSE(hint.activeSelf());
    Entity& truck = *S().FindWithTag(tags::kVehicle);
    auto* body = truck.GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    for (Rigidbody* rb : {body, S().FindWithTag(tags::kVagon)->GetComponent<Rigidbody>()}) {
        // A velocity change ignores mass, so truck and trailer get the same 3 m/s hop and the same
        // roll of 4 rad/s about the truck's forward axis, whatever they weigh.
        rb->AddForce({0, 3, 0}, ForceMode::VelocityChange);
        rb->AddTorque(truck.transform().forward() * 4, ForceMode::VelocityChange);
    }
    Frames(5 * 60);
    // The up vector's height is the cosine of the tilt, so below 0.35 the truck leans more than
    // about 70 degrees.
    EXPECT_LT(truck.transform().up().y, 0.35f);
    EXPECT_TRUE(hint.activeSelf());
}

// The keyboard and a gamepad work the run screen's buttons: Escape (Start) pauses and resumes, L (X)
// switches the headlights, Return (A) parks once the park button is offered.
TEST_F(WayFindingTest, KeysPressTheRunScreensButtons) {
    Start(1);
    auto& control = *S().FindObjectOfType<CanvasControl>();
    Input& in = engine->input();
    // One frame down and one frame up, so that tapping the same key again counts as a new press.
    auto tap = [&](const char* key) {
        in.SetKey(key, true);
        Frames(1);
        in.SetKey(key, false);
        Frames(1);
    };
    tap("Escape");
    EXPECT_TRUE(control.StopPanel->activeSelf());
    // Time stands still while paused, yet frames must go on reading keys, or the second Escape
    // could not resume.
    EXPECT_EQ(engine->time().timeScale, 0.0f);
    tap("Escape");
    EXPECT_FALSE(control.StopPanel->activeSelf());
    EXPECT_EQ(engine->time().timeScale, 1.0f);
    tap("L");
    EXPECT_TRUE(CarLight::isLighting);
    tap("L");
    EXPECT_FALSE(CarLight::isLighting);
    // The key must do nothing while its button is not offered; the same tap delivers once the
    // button is there.
    tap("Return");
    EXPECT_FALSE(control.IsDelivered()) << "no park button offered yet";
    control.ParkEtsinMi();
    Frames(1);
    tap("Return");
    EXPECT_TRUE(control.IsDelivered());
}

// The minimap shows the route and the zone; the driving view shows neither.
class MinimapTest : public testing::TestWithParam<int> {};

TEST_P(MinimapTest, RouteZoneAndTruckAreOnTheMinimapOnly) {
    EngineConfig c;
    c.echoLog = false;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    auto engine = CreateGameEngine(c);
    engine->types().ResetAllStatics();
    // A build table without this mission skips the case rather than failing it.
    if (engine->library().SceneCount() <= GetParam()) GTEST_SKIP();
    engine->LoadSceneNow(GetParam());
    for (int i = 0; i < 3 * 60; ++i) engine->Frame(kDt);
    Scene& s = *engine->scene();
    const int minimap = *LayerFromName("Minimap");
    int marks = 0;
    // The children are weak references, so each is locked before use and one that has gone is
    // passed over.
    for (const auto& w : s.Find("RouteOnMap")->children())
        if (auto m = w.lock()) {
            EXPECT_EQ(m->layer(), minimap) << m->Path();
            ++marks;
        }
    // Expects about one mark for every 12 m of route, with one to spare: a 600 m route needs at
    // least 49.
    EXPECT_GE(marks, int(s.FindObjectOfType<MissionRoute>()->Length() / 12) - 1);
    EXPECT_EQ(s.Find("DeliveryZone/MapMark")->layer(), minimap);

    const Lens* main = Lens::Main(s);
    ASSERT_NE(main, nullptr);
    // The lens found as the main one must be the truck camera's, so the mask check below concerns
    // the driving view.
    EXPECT_EQ(main, s.FindObjectOfType<TruckCam>()->thisCam.Get());
    // The culling mask has one bit for each layer, and a lens draws a layer only when its bit is
    // set.
    EXPECT_EQ(main->cullingMask & (1u << minimap), 0u) << "the driving view leaves the minimap's marks out";
    const Lens* map = s.Find("MiniMapCamera")->GetComponent<Lens>();
    EXPECT_NE(map->cullingMask & (1u << minimap), 0u);

    // The truck's arrow lies over the truck and points the way it drives.
    Entity& arrow = *s.Find("MiniMapCamera/TruckArrow");
    Entity& truck = *s.FindWithTag(tags::kTruck);
    Vec3 d = arrow.transform().position() - truck.transform().position();
    // Height is left out of this distance: the arrow must be within half a metre of the truck seen
    // from above, and separately more than 2 m higher.
    EXPECT_LT(std::hypot(d.x, d.z), 0.5f);
    EXPECT_GT(d.y, 2.0f);
    Vec3 f = truck.transform().forward();
    // The truck's heading is flattened to the ground first, so a slope does not count as a wrong
    // direction. A product above 0.99 means within about 8 degrees.
    EXPECT_GT(Vec3::Dot(arrow.transform().forward(), Vec3{f.x, 0, f.z}.Normalized()), 0.99f);
}

// The end of the range is excluded, hence the + 1 to include mission 6.
INSTANTIATE_TEST_SUITE_P(EveryMission, MinimapTest, testing::Range(1, kMissions + 1));

}  // namespace

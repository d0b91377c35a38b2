// The delivery zone, the water, the cargo logs, the empty tank's stop and the drag-to-spin, with real
// triggers and bodies (scene 4 of the test build table).

#include "RunFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"
#include "game/run/CanvasControl.h"
#include "game/run/MapManager.h"
#include "game/run/toRotate.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

constexpr Color kWhite{1, 1, 1, 1}, kGreen{0, 1, 0, 1};

class ZonesTest : public RunFixture {
protected:
    void SetUp() override {
        Load(4);
        Frames(1);
    }
    CanvasControl& C() { return One<CanvasControl>(); }
    Color Light() { return Get<Material>("Materials/ParkLight").color; }
    bool ParkShown() { return At("HUD/Park").activeInHierarchy(); }
    // Kinematic bodies follow their transform; the trigger sees them in the next physics step.
    void MoveTo(const std::string& path, Vec3 p) {
        At(path).transform().SetPosition(p);
        Frames(2);
    }
    bool Alive(const std::string& path) { return S().Find(path) != nullptr; }
};

TEST_F(ZonesTest, ParkColliderTurnsTheZoneLightGreenAndAnyExitTurnsItWhite) {
    EXPECT_EQ(Light(), kWhite);  // white from the start, whatever the file said
    EXPECT_FALSE(ParkShown());
    MoveTo("Stranger", {0, 1, 30});
    EXPECT_EQ(Light(), kWhite);
    EXPECT_FALSE(ParkShown());

    MoveTo("ParkA", {-2, 1, 30});
    EXPECT_EQ(Light(), kGreen);
    EXPECT_TRUE(ParkShown());
    MoveTo("ParkB", {2, 1, 30});
    EXPECT_EQ(Light(), kGreen);
    // The first to leave turns the light white and takes the button away, though the other is inside.
    MoveTo("ParkA", {-20, 1, 30});
    EXPECT_EQ(Light(), kWhite);
    EXPECT_FALSE(ParkShown());
    MoveTo("Stranger", {0, 1, 50});
    EXPECT_EQ(Light(), kWhite);
    MoveTo("ParkB", {20, 1, 30});
    EXPECT_EQ(Light(), kWhite);
    MoveTo("ParkB", {0, 1, 30});
    EXPECT_EQ(Light(), kGreen);
    EXPECT_TRUE(ParkShown());
}

TEST_F(ZonesTest, TruckDrivingIntoWaterRaisesTheFlagAndLosesTheRunTwoSecondsLater) {
    Prefs().SetInt(keys::kDolar, 2000);
    MapManager::WoodNum = 15;
    MoveTo("Vehicle", {0, 1, -30});  // only the "Truck" collider counts
    EXPECT_FALSE(CanvasControl::aracTersmi);
    E().random().Force({0});
    MoveTo("Cab", {0, 1, -30});
    EXPECT_TRUE(CanvasControl::aracTersmi);
    EXPECT_TRUE(Logged("Water dedctıom"));
    EXPECT_TRUE(Logged("true"));
    EXPECT_TRUE(State(C(), "isGameover").get<bool>());
    Seconds(1.9f);
    EXPECT_FALSE(At("HUD/GameOverPanel").activeInHierarchy());
    Seconds(0.2f);
    EXPECT_TRUE(At("HUD/GameOverPanel").activeInHierarchy());
    EXPECT_EQ(Prefs().GetInt(keys::kDolar), 2000 - 1500 - 20);

    // Back in the water after the loss: the flag is raised again, nothing else happens.
    MoveTo("Cab", {-20, 1, -30});
    CanvasControl::aracTersmi = false;
    E().log().TakeCaptured();
    MoveTo("Cab", {0, 1, -30});
    EXPECT_TRUE(CanvasControl::aracTersmi);
    EXPECT_EQ(LoggedCount("Water dedctıom"), 1);
    Seconds(3);
    EXPECT_EQ(Prefs().GetInt(keys::kDolar), 2000 - 1500 - 20);
}

TEST_F(ZonesTest, ALogOnTheGroundIsRemovedFiveSecondsAfterItsFirstTouch) {
    // The falling log touches the ground within a second; the one on the shelf never does.
    int frames = 0;
    while (S().scheduler().PendingInvokes() == 0 && frames < 120) {
        Frames(1);
        ++frames;
    }
    ASSERT_LT(frames, 120) << "the log never touched the ground";
    Seconds(4.9f);
    EXPECT_TRUE(Alive("Logs/Falling"));
    Seconds(0.2f);
    EXPECT_FALSE(Alive("Logs/Falling"));
    Seconds(6);
    EXPECT_TRUE(Alive("Logs/OnShelf"));
}

TEST_F(ZonesTest, ALogTouchingTheGroundTwiceGoesFiveSecondsAfterTheFirstTouch) {
    MoveTo("Logs/Lifted", {-60, 0.3f, 0});
    ASSERT_GE(S().scheduler().PendingInvokes(), 1u);
    MoveTo("Logs/Lifted", {-60, 5, 0});  // lifted off again
    Seconds(2);
    MoveTo("Logs/Lifted", {-60, 0.3f, 0});  // and down once more
    Seconds(2.85f);
    EXPECT_TRUE(Alive("Logs/Lifted"));
    Seconds(0.2f);
    EXPECT_FALSE(Alive("Logs/Lifted"));
    // The second touch's call ended with the log.
    Seconds(3);
    EXPECT_EQ(S().scheduler().PendingInvokes(), 0u);
}

TEST_F(ZonesTest, LosingEveryLogChangesNeitherPayoutNorPenalty) {
    MapManager::WoodNum = 15;
    Prefs().SetInt(keys::kDolar, 0);
    for (const char* log : {"Logs/Falling", "Logs/OnShelf", "Logs/Lifted"}) S().Destroy(At(log));
    Frames(1);
    E().random().Force({1, 1});
    C().FillFinishValues();
    EXPECT_EQ(Get<Text>("HUD/FinishPanel/WoodPrice").text, "+35000");
    EXPECT_EQ(Prefs().GetInt(keys::kDolar), 35500);
    EXPECT_EQ(MapManager::WoodNum, 15);
}

TEST_F(ZonesTest, AnEmptyTankStopsTruckAndTrailerOnceButATimeOutDoesNot) {
    Rigidbody& truck = Get<Rigidbody>("Vehicle");
    Rigidbody& trailer = Get<Rigidbody>("Vagon");
    truck.SetVelocity({0, 0, 5});
    trailer.SetVelocity({0, 0, 5});
    // Time and fuel out in the same frame: lost by time, the vehicles keep moving.
    CanvasControl::currentTime = 0.001f;
    C().FuelCount = 0;
    Frames(1);
    EXPECT_TRUE(State(C(), "isGameover").get<bool>());
    EXPECT_NEAR(truck.velocity().z, 5, 1e-3f);
    EXPECT_NEAR(trailer.velocity().z, 5, 1e-3f);

    Load(4);
    Frames(1);
    Rigidbody& truck2 = Get<Rigidbody>("Vehicle");
    Rigidbody& trailer2 = Get<Rigidbody>("Vagon");
    truck2.SetVelocity({0, 0, 5});
    trailer2.SetVelocity({3, 0, 5});
    C().FuelCount = 0;
    Frames(1);
    EXPECT_TRUE(State(C(), "isGameover").get<bool>());
    EXPECT_NEAR(truck2.velocity().Magnitude(), 0, 1e-3f);
    EXPECT_NEAR(trailer2.velocity().Magnitude(), 0, 1e-3f);
    // Once: physics carries on from there.
    truck2.SetVelocity({0, 0, 2});
    Frames(5);
    EXPECT_NEAR(truck2.velocity().z, 2, 1e-3f);
}

TEST_F(ZonesTest, DraggingSpinsTheBodyAndAReleaseAnywhereEndsTheDrag) {
    Entity& spinner = At("Spinner");
    S().Service<UiEventSystem>().SetWorldPicker([&](Vec2) { return &spinner; });
    Rigidbody& rb = Get<Rigidbody>("Spinner");
    Input& in = E().input();
    in.SetAxis("Mouse X", 2);
    Frames(10);
    EXPECT_NEAR(rb.angularVelocity().y, 0, 1e-5f);  // no drag yet: no torque

    in.PointerDown({100, 100});
    Frames(1);
    in.PointerMove({130, 100});
    Frames(1);
    EXPECT_EQ(State(Get<toRotate>("Spinner"), "dragging"), true);
    Frames(20);
    const float spun = rb.angularVelocity().y;
    EXPECT_LT(spun, -0.5f);  // (0, -1, 0) × "Mouse X" × rotationspeed

    in.PointerUp({1200, 700});  // far from the body, off every widget
    Frames(1);
    EXPECT_EQ(State(Get<toRotate>("Spinner"), "dragging"), false);
    const float after = rb.angularVelocity().y;
    Frames(30);
    // No torque any more: only the body's own damping slows it, no braking torque either.
    EXPECT_GT(rb.angularVelocity().y, after - 1e-4f);
    EXPECT_LT(rb.angularVelocity().y, 0.0f);
}

}  // namespace
}  // namespace th::test

// Behaviour both rig classes share (views, orbit, shake, framing routines), run against each class.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "RigFixture.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

using namespace th;
using namespace th::test;

namespace {

// Each class's chase distance and height, and the worked standstill pose for it: with the truck at
// the origin facing +z, the rig sits at (0, H, -D), aims at the point 0.25 m ahead of the truck, moves
// 0.5 m along its aimed up axis (0, D + 0.25, H) / |(0, H, D + 0.25)|, then pitches 7 degrees further.
template <class Rig>
struct Chase;
// With D = 12 and H = 6 the up axis is (0, 12.25, 6) / 13.6405, so half a metre along it adds
// 0.449 to y and 0.220 to z: (0, 6, -12) becomes (0, 6.449, -11.780). A changed distance or height
// needs all three derived numbers worked out again.
template <>
struct Chase<TruckCam> {
    static constexpr float kDistance = 12, kHeight = 6;
    static constexpr Vec3 kStandstill{0, 6.449031f, -11.780066f};
    static constexpr float kStandstillPitch = 26.095424f + 7;  // atan(6 / 12.25) + 7
};
// The same working with D = 6 and H = 2: the up axis is (0, 6.25, 2) / 6.5622, which lifts the rig
// by 0.476 and brings it 0.152 closer.
template <>
struct Chase<Halvor_Camera2> {
    static constexpr float kDistance = 6, kHeight = 2;
    static constexpr Vec3 kStandstill{0, 2.476212f, -5.847612f};
    static constexpr float kStandstillPitch = 17.744671f + 7;  // atan(2 / 6.25) + 7
};

// Adds nothing to the fixture except a suite name. The base depends on the template parameter, so
// tests must reach its members through this->, or name lookup fails.
template <class Rig>
class RigStepsTest : public RigFixture<Rig> {};

using RigTypes = testing::Types<TruckCam, Halvor_Camera2>;
// Each TYPED_TEST below is compiled and run once per rig class, so a field or method used in one
// must exist under the same name in both classes.
TYPED_TEST_SUITE(RigStepsTest, RigTypes);

// Scene files name a view or give its number; a number that is no view fails the load (and `check`)
// instead of leaving the rig following nothing.
TYPED_TEST(RigStepsTest, SceneFilesSetOnlyViewsThatExist) {
    struct Case {
        const char* mode;
        int view;  // -1: refused
    };
    // Quoted entries are view names and bare ones are numbers. Names are matched case-sensitively,
    // which is why "top" is refused while "TOP" gives 5; 6 and -1 are refused just outside the
    // accepted 0 and 5.
    const Case cases[] = {{"\"TOP\"", 5}, {"4", 4},   {"0", 0},       {"42", -1},
                          {"6", -1},      {"-1", -1}, {"\"top\"", -1}};
    // In a folder of this process's own: tests run in parallel, here and in other checkouts.
    auto dir = std::filesystem::path(testing::TempDir()) / ("rig-mode-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / "rig_mode.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode goes into the JSON verbatim, so its own quotes decide whether the loader sees a
        // string or a number. The stream is a temporary: it is flushed and closed at the end of
        // this statement, before the file is loaded.
        std::ofstream(file) << R"({"entities": [{"name": "Rig", "components": [{"type": ")"
                            << RigName<TypeParam>() << R"(", "cameraMode": )" << c.mode << "}]}]}";
        // A refused load leaves no new rig to look up, so the case ends with the exception check.
        if (c.view < 0) {
            EXPECT_THROW(this->engine->LoadSceneFileNow(file, 1), DataError);
            continue;
        }
        this->engine->LoadSceneFileNow(file, 1);
        // Looked up afresh because the fixture's rig pointer was taken from the scene that its
        // constructor loaded.
        auto* rig = this->engine->scene()->Find("Rig")->template GetComponent<TypeParam>();
        EXPECT_EQ(static_cast<int>(rig->cameraMode), c.view);
    }
    std::filesystem::remove_all(dir);
}

// No frame is run here: the lens reference and the added child must already be in place once the
// scene has loaded.
TYPED_TEST(RigStepsTest, CreationFindsTheLensAndAddsCameraDirectionAhead) {
    ASSERT_TRUE(this->rig->thisCam);
    EXPECT_EQ(this->rig->thisCam.Get(), this->lens);
    Entity* dir = this->engine->scene()->Find("Rig/Pivot/Lens/Camera Direction");
    ASSERT_NE(dir, nullptr);
    ExpectNear(dir->transform().localPosition(), {0, 0, 10});
    EXPECT_EQ(dir->transform().localRotation(), Quat::Identity());
}

TYPED_TEST(RigStepsTest, StandstillChasePoseIsBehindAndAboveThenShiftedAlongTheRigUp) {
    // One frame is enough because the chase rotation snaps instead of easing during the first
    // second.
    this->Frames(1);
    // targetPosition is the chase point before the half-metre shift along the up axis; the
    // transform checked next includes that shift.
    ExpectNear(this->rig->targetPosition, {0, Chase<TypeParam>::kHeight, -Chase<TypeParam>::kDistance});
    ExpectNear(this->rig->transform().position(), Chase<TypeParam>::kStandstill);
    EXPECT_NEAR(this->RigPitchDown(), Chase<TypeParam>::kStandstillPitch, 1e-3f);
    EXPECT_NEAR(this->rig->transform().right().x, 1, 1e-5f);  // no roll at standstill
    EXPECT_FLOAT_EQ(this->rig->targetFieldOfView, 50);
}

TYPED_TEST(RigStepsTest, HeightTermFollowsTheSpeedInKmhUpTo100) {
    struct Case {
        float kmh;
        float heightFactor;
    };
    // The factor is 1 - 0.25 * min(km/h, 100) / 100: 50 km/h gives 0.875, 100 gives 0.75, and 200
    // stays at 0.75.
    for (Case c : std::vector<Case>{{0, 1}, {50, 0.875f}, {100, 0.75f}, {200, 0.75f}}) {
        this->body->SetVelocity({0, 0, c.kmh / 3.6f});
        this->Frames(1);
        // Measured from the truck because the velocity has already moved it during the frame.
        Vec3 rel = this->rig->targetPosition - this->truck->transform().position();
        ExpectNear(rel, {0, Chase<TypeParam>::kHeight * c.heightFactor, -Chase<TypeParam>::kDistance}, 1e-3f);
    }
}

TYPED_TEST(RigStepsTest, OnlyTheWorldZVelocityDrivesPitchFieldOfViewAndTopView) {
    struct Case {
        const char* what;
        float heading;  // truck yaw, degrees
        Vec3 velocity;
        float speed;    // settled playerSpeed
        float forward;  // playerVelocity.z, in the truck's axes
        float pitch;    // extra downward pitch of the chase view
        float fov;      // requested field of view in the chase view
        float size;     // top view's orthographic size
        float lead;     // top view's forward lead
    };
    // The speed is signed, but the field of view, size and lead use its magnitude: -50 gives 50 +
    // 20 * 50 / 150 = 56.67 degrees, size 10 + 5 and lead 5. The pitch reduction applies going
    // forwards only, so 30 gives 7 * 0.925 = 6.475 degrees and -50 keeps the full 7.
    const std::vector<Case> cases = {
        {"along world x", 90, {30, 0, 0}, 0, 30, 7, 50, 10, 0},
        {"along world z", 0, {0, 0, 30}, 30, 30, 7 * (1 - 0.25f * 0.3f), 54, 13, 3},
        {"reversing along z", 0, {0, 0, -50}, -50, -50, 7, 50 + 20 * (50.0f / 150), 15, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto fresh = MakeCameraEngine();
        // A new engine per case keeps the smoothed speed of one case out of the next. The
        // assignment destroys the previous engine, so rig, truck and body are looked up again;
        // pivot and lens are not, and the checks below reach the lens through rig->thisCam.
        this->engine = std::move(fresh);
        this->engine->LoadSceneFileNow(CameraDataDir() + "/scenes/rig_" + RigName<TypeParam>() + ".json", 1);
        Scene& s = *this->engine->scene();
        this->rig = s.Find("Rig")->template GetComponent<TypeParam>();
        this->truck = s.Find("Truck");
        this->body = this->truck->template GetComponent<Rigidbody>();
        this->truck->transform().SetRotation(Quat::Euler(0, c.heading, 0));
        this->body->SetVelocity(c.velocity);
        // playerSpeed is smoothed, so it needs these five seconds, about 300 frames, to come
        // within the tolerance of the body's velocity.
        this->Settle();

        EXPECT_NEAR(this->rig->playerSpeed, c.speed, 1e-3f);
        // In the truck's own axes the whole velocity is along its heading in every case.
        EXPECT_NEAR(this->rig->playerVelocity.z, c.forward, 1e-3f);
        EXPECT_NEAR(this->rig->playerVelocity.x, 0, 1e-3f);
        // Both speeds, 30 and 50 m/s, are above 100 km/h (108 and 180), so the height factor is at
        // its floor of 0.75 in every case. For TruckCam the base is atan(4.5 / 12.25), about 20.2
        // degrees.
        const float base = std::atan2(0.75f * Chase<TypeParam>::kHeight, Chase<TypeParam>::kDistance + 0.25f);
        EXPECT_NEAR(this->RigPitchDown(), base * kRad2Deg + c.pitch, 1e-2f);
        EXPECT_NEAR(this->rig->targetFieldOfView, c.fov, 1e-3f);

        this->rig->ChangeCamera(5);
        this->Frames(1);
        // In the top view targetFieldOfView carries the orthographic size instead of an angle.
        EXPECT_NEAR(this->rig->targetFieldOfView, c.size, 1e-3f);
        EXPECT_NEAR(this->rig->thisCam->orthographicSize, c.size, 1e-3f);
        EXPECT_NEAR(this->rig->distanceOffset, c.lead, 1e-3f);
        // The lead runs along the truck's forward axis even when it reverses, since it comes from
        // the speed's magnitude.
        ExpectNear(this->rig->targetPosition,
                   this->truck->transform().position() + this->truck->transform().forward() * c.lead, 1e-3f);
        // The top view's rotation is fixed: the 90 degree heading of the first case does not turn
        // it.
        EXPECT_EQ(this->rig->transform().rotation(), Quat::Euler(45, 45, 0));
    }
}

TYPED_TEST(RigStepsTest, ChaseRotationSnapsDuringTheFirstSecondThenEasesExponentially) {
    // Half a second of frames, so the turn that follows still falls within the snapping period.
    this->Frames(30);
    this->truck->transform().SetRotation(Quat::Euler(0, 90, 0));
    this->Frames(1);
    EXPECT_LT(this->Now(), 1.0f);
    EXPECT_EQ(this->rig->currentRotation, Quat::Euler(0, 90, 0));

    while (this->Now() <= 1.0f) this->Frames(1);
    this->truck->transform().SetRotation(Quat::Identity());
    const Quat before = this->rig->currentRotation;
    this->Frames(1);
    // The factor 1 - exp(-5 / 60) is about 0.08, so one frame takes only a small part off the 90
    // degrees and more than 80 remain. wantedRotation, checked below, holds the target without
    // easing.
    const Quat expected = Quat::Lerp(before, Quat::Identity(), 1 - std::exp(-5 * kDt));
    EXPECT_EQ(this->rig->currentRotation, expected);
    EXPECT_GT(Quat::Angle(this->rig->currentRotation, Quat::Identity()), 80);
    EXPECT_EQ(this->rig->wantedRotation, Quat::Identity());
}

TYPED_TEST(RigStepsTest, SidewaysSpeedTiltsTheRollUpToTheLimit) {
    struct Case {
        float vx;  // sideways speed in the truck's axes
        float tilt;
    };
    this->Frames(1);  // the first update only takes the target
    // The tilt is -0.6 degrees per m/s, limited to 30: 25 m/s gives -15, 50 gives -30 and 80 is
    // held there. It is not eased, so a single frame per case is enough.
    for (Case c : std::vector<Case>{{0, 0}, {-25, 15}, {25, -15}, {50, -30}, {80, -30}}) {
        this->body->SetVelocity({c.vx, 0, 0});
        this->Frames(1);
        EXPECT_NEAR(this->rig->TPSTiltAngle, c.tilt, 1e-3f) << c.vx;
    }
}

TYPED_TEST(RigStepsTest, FirstResetTakesTheStartRotationAndLaterResetsZeroTheOrbit) {
    // x is pitch and y is yaw, so they land crosswise: 30 in orbitX and 10 in orbitY. The reset
    // then zeroes the field, which is what makes later resets return the orbit to zero.
    this->rig->TPSStartRotation = {10, 30, 0};
    this->Frames(1);
    EXPECT_FLOAT_EQ(this->rig->orbitX, 30);
    EXPECT_FLOAT_EQ(this->rig->orbitY, 10);
    EXPECT_EQ(this->rig->TPSStartRotation, Vec3::Zero());

    // A change of view is what triggers the next reset; lastCameraMode takes the new view in the
    // same frame.
    this->rig->ChangeCamera(1);
    this->Frames(1);
    EXPECT_EQ(this->rig->lastCameraMode, TypeParam::CameraMode::FPS);
    EXPECT_FLOAT_EQ(this->rig->orbitX, 0);
    EXPECT_FLOAT_EQ(this->rig->orbitY, 0);
}

TYPED_TEST(RigStepsTest, OrbitClampsPitchAndWrapsYawOneStepPerUpdate) {
    struct Case {
        float x, y;
        float wantX, wantY;
    };
    // Yaw beyond 360 either way moves by one full turn, so -700 becomes -340 and -361 becomes -1,
    // while exactly 360 is left alone. Pitch is clamped to -20..80.
    const std::vector<Case> cases = {
        {-700, 100, -340, 80}, {700, -50, 340, -20}, {-340, 0, -340, 0},
        {360, 80, 360, 80},    {-361, -20, -1, -20},
    };
    this->Frames(1);
    for (const Case& c : cases) {
        this->rig->orbitX = c.x;
        this->rig->orbitY = c.y;
        this->Frames(1);
        EXPECT_FLOAT_EQ(this->rig->orbitX, c.wantX) << c.x;
        EXPECT_FLOAT_EQ(this->rig->orbitY, c.wantY) << c.y;
    }
    // −1000 needs two updates to come within the range.
    this->rig->orbitX = -1000;
    this->Frames(1);
    EXPECT_FLOAT_EQ(this->rig->orbitX, -640);
    this->Frames(1);
    EXPECT_FLOAT_EQ(this->rig->orbitX, -280);
}

TYPED_TEST(RigStepsTest, OrbitRotationEasesTowardTheAnglesAndTheTimerRestartsOnChange) {
    this->Frames(1);
    // The drag changes only the angle; the timer stays at 0 until the next update notices that the
    // angle differs.
    this->rig->OnDrag(1, 0);  // 50 degrees of yaw
    EXPECT_FLOAT_EQ(this->rig->orbitX, 50);
    EXPECT_FLOAT_EQ(this->rig->orbitResetTimer, 0);
    const Quat before = this->rig->orbitRotation;
    this->Frames(1);
    // The rotation eases by 10 / 60, a sixth of the way per frame, so it lags behind the angles
    // that OnDrag set at once.
    EXPECT_EQ(this->rig->orbitRotation, Quat::Lerp(before, Quat::Euler(0, 50, 0), 10 * kDt));
    // Only the yaw changed: the timer restarts at 2 and the same update counts one frame off it.
    EXPECT_NEAR(this->rig->orbitResetTimer, 2 - kDt, 1e-6f);
    // Vertical drag is inverted: 0.1 times 50 degrees is subtracted from orbitY.
    this->rig->OnDrag(0, 0.1f);  // pitch −5
    this->Frames(1);
    EXPECT_FLOAT_EQ(this->rig->orbitY, -5);
    EXPECT_NEAR(this->rig->orbitResetTimer, 2 - kDt, 1e-6f);
    this->Frames(1);
    EXPECT_NEAR(this->rig->orbitResetTimer, 2 - 2 * kDt, 1e-6f);
    // The third-person view used the previous update's orbit: the chase now swings round the truck.
    this->Frames(120);
    // The signs are flipped so that a rig straight behind the truck reads 0 degrees; the result is
    // then the orbit yaw itself. The 120 frames before it give the easing time to finish.
    Vec3 rel = this->rig->targetPosition - this->truck->transform().position();
    EXPECT_NEAR(std::atan2(-rel.x, -rel.z) * kRad2Deg, 50, 0.5f);
}

TYPED_TEST(RigStepsTest, OrbitReturnsToZeroTwoSecondsAfterTheLastDragOnlyAtSpeed200) {
    this->rig->orbitReset = true;
    this->Frames(1);
    this->rig->OnDrag(1, 0);
    // 2.5 seconds outlast the two-second timer, so only the missing speed can be holding the
    // orbit.
    this->Frames(150);
    EXPECT_FLOAT_EQ(this->rig->orbitX, 50);  // too slow

    // Set well above the threshold of 200 so that the smoothed speed passes it within the three
    // seconds.
    this->body->SetVelocity({0, 0, 250});
    this->Settle(3);
    ASSERT_GE(this->rig->playerSpeed, 200);
    // The orbit went back while the truck gathered speed; a new drag holds it for 2 s.
    EXPECT_FLOAT_EQ(this->rig->orbitX, 0);
    this->rig->OnDrag(1, 0);
    // 110 frames are 1.83 s, just inside the hold; the next 20 bring the total to 2.17 s, past it.
    this->Frames(110);
    EXPECT_FLOAT_EQ(this->rig->orbitX, 50);
    this->Frames(20);
    EXPECT_FLOAT_EQ(this->rig->orbitX, 0);
    EXPECT_FLOAT_EQ(this->rig->orbitY, 0);
}

TYPED_TEST(RigStepsTest, TopViewSwitchAndBack) {
    this->rig->useOrthoForTopCamera = true;
    this->Frames(1);
    this->rig->ChangeCamera(5);
    // The first top update sets both, and the reset in the same late update undoes them.
    this->Frames(1);
    EXPECT_FALSE(this->lens->orthographic);
    ExpectNear(this->pivot->transform().localPosition(), Vec3::Zero());
    EXPECT_EQ(this->rig->lastCameraMode, TypeParam::CameraMode::TOP);
    // The next top update sets them again.
    this->Frames(1);
    EXPECT_TRUE(this->lens->orthographic);
    ExpectNear(this->pivot->transform().localPosition(), {0, 0, -100});
    // At standstill the size has no speed part, so it is the base value of 10.
    EXPECT_FLOAT_EQ(this->lens->orthographicSize, 10);
    EXPECT_EQ(this->rig->transform().rotation(), Quat::Euler(45, 45, 0));
    // Leaving the top view: the chase view runs once, then the reset restores perspective.
    this->rig->ChangeCamera(0);
    this->Frames(1);
    EXPECT_FALSE(this->lens->orthographic);
    ExpectNear(this->pivot->transform().localPosition(), Vec3::Zero());
    // A second chase frame shows that perspective stays, unlike the top view, whose first frame
    // was undone by the reset.
    this->Frames(1);
    EXPECT_FALSE(this->lens->orthographic);
}

TYPED_TEST(RigStepsTest, HoodViewTurnsWithTheTruckAndKeepsThePosition) {
    this->Frames(1);
    // The hood view never writes the position, so the rig must stay where the chase view left it.
    const Vec3 at = this->rig->transform().position();
    this->rig->ChangeCamera(1);
    this->truck->transform().SetRotation(Quat::Euler(0, 30, 0));
    const Quat before = this->rig->transform().rotation();
    this->Frames(1);
    ExpectNear(this->rig->transform().position(), at);
    EXPECT_EQ(this->rig->transform().rotation(), Quat::Lerp(before, Quat::Euler(0, 30, 0), 50 * kDt));
    // Each update leaves a sixth of the difference (1 - 50 / 60), so after six in all about
    // 0.00002 of it remains.
    this->Frames(5);
    EXPECT_EQ(this->rig->transform().rotation(), Quat::Euler(0, 30, 0));
}

TYPED_TEST(RigStepsTest, ViewsThatChangeNothingAndUnknownModes) {
    // 2, 3 and 4 are views without any movement of their own; 6 and -1 are no view at all. A scene
    // file with 6 or -1 is refused, but ChangeCamera stores the number as given.
    for (int mode : {2, 3, 4, 6, -1}) {
        this->Frames(1);
        this->rig->ChangeCamera(mode);
        this->Frames(1);  // the switch resets once
        const Vec3 at = this->rig->transform().position();
        const Quat rot = this->rig->transform().rotation();
        // Moving the truck would drag the rig along if any view were still following it.
        this->truck->transform().SetPosition({5, 0, 5});
        this->Frames(3);
        ExpectNear(this->rig->transform().position(), at);
        EXPECT_EQ(this->rig->transform().rotation(), rot);
        EXPECT_EQ(static_cast<int>(this->rig->cameraMode), mode);
        // Truck and view go back so that the next mode starts from a working chase frame.
        this->truck->transform().SetPosition({0, 0, 0});
        this->rig->ChangeCamera(0);
    }
}

TYPED_TEST(RigStepsTest, ChangeCameraWithoutArgumentOnlyAdvancesTheCounter) {
    this->Frames(1);
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        this->rig->ChangeCamera();
        seen.push_back(this->rig->cameraSwitchCount);
    }
    // The counter runs 0 to 5 and wraps, so the sixth call gives 0. The view itself is untouched.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(this->rig->cameraMode, TypeParam::CameraMode::TPS);
}

TYPED_TEST(RigStepsTest, AutomaticChangeAdvancesEveryTenSecondsOnlyWhenOn) {
    this->Frames(601);  // the timer passes 10 s with the change off
    EXPECT_EQ(this->rig->cameraSwitchCount, 0);
    EXPECT_GT(this->rig->autoChangeCameraTimer, 10);
    // The timer kept counting while the change was off, so it is already past 10 s and the very
    // next frame advances the counter and clears it.
    this->rig->useAutoChangeCamera = true;
    this->Frames(1);
    EXPECT_EQ(this->rig->cameraSwitchCount, 1);
    EXPECT_NEAR(this->rig->autoChangeCameraTimer, 0, 1e-6f);
    // 598 frames are 9.97 s and the four after them make 10.03 s. The spare frames on both sides
    // keep rounding in the summed frame times from deciding the result.
    this->Frames(598);
    EXPECT_EQ(this->rig->cameraSwitchCount, 1);
    this->Frames(4);
    EXPECT_EQ(this->rig->cameraSwitchCount, 2);
    EXPECT_EQ(this->rig->cameraMode, TypeParam::CameraMode::TPS);
}

TYPED_TEST(RigStepsTest, HiddenRigDeactivatesTheLensStopsTheSpeedsAndStillMoves) {
    this->Frames(2);
    // This only records the wish; the lens entity is switched off during the following frame.
    this->rig->ToggleCamera(false);
    EXPECT_TRUE(this->lens->entity().activeInHierarchy());  // from the next frame
    this->body->SetVelocity({0, 0, 30});
    this->Frames(1);
    EXPECT_FALSE(this->lens->entity().activeInHierarchy());
    EXPECT_FLOAT_EQ(this->rig->playerSpeed, 0);
    // One frame at 30 m/s adds 0.5 m, hence 20.5 below. The hidden rig reads a speed of 0 but must
    // keep following the position.
    this->truck->transform().SetPosition({0, 0, 20});
    this->Frames(1);
    EXPECT_NEAR(this->truck->transform().position().z, 20.5f, 1e-3f);
    EXPECT_NEAR(this->rig->targetPosition.z, 20.5f - Chase<TypeParam>::kDistance, 1e-3f);
    this->rig->ToggleCamera(true);
    this->Frames(1);
    EXPECT_TRUE(this->lens->entity().activeInHierarchy());
    EXPECT_GT(this->rig->playerSpeed, 0);
}

TYPED_TEST(RigStepsTest, TargetTakingReleaseAndSetTargetWithAnotherTruck) {
    Entity& other = this->engine->scene()->CreateEntity("Other");
    other.AddComponent<Rigidbody>();
    other.transform().SetPosition({100, 0, 0});
    this->Frames(1);
    EXPECT_EQ(this->rig->playerRigid.Get(), this->body);
    // The truck already followed is kept: had the rig switched over, its target would be near x =
    // 100.
    this->rig->SetTarget(&other);
    this->Frames(1);
    EXPECT_EQ(this->rig->playerCar.Get(), this->truck);
    EXPECT_NEAR(this->rig->targetPosition.x, 0, 1e-3f);

    // Parent the rig under the truck, as the truck templates do, then release it.
    this->rig->transform().SetParent(&this->truck->transform(), true);
    // Releasing must detach the rig without moving it in the world, so the position is taken while
    // it is still a child.
    const Vec3 at = this->rig->transform().position();
    this->rig->RemoveTarget();
    EXPECT_EQ(this->rig->transform().parent(), nullptr);
    ExpectNear(this->rig->transform().position(), at);
    EXPECT_FALSE(this->rig->playerCar);
    EXPECT_FALSE(this->rig->playerRigid);
    // After the release both references are empty and the rig does not look for a new truck by
    // itself, so it stays put.
    this->Frames(3);
    ExpectNear(this->rig->transform().position(), at);
}

TYPED_TEST(RigStepsTest, ATruckWithoutARigidBodyIsNeverFollowed) {
    this->rig->playerCar = RefTo(this->engine->scene()->Find("Truck/Cab"));
    // The missing body makes the rig try to take its target again every frame. A framing routine
    // lasts 3 s, so none started in these three frames has ended when they are counted.
    const size_t before = this->engine->scene()->scheduler().RunningRoutines();
    this->Frames(3);
    EXPECT_FALSE(this->rig->playerRigid);
    ExpectNear(this->rig->transform().position(), Vec3::Zero());
    // Each retry starts another framing routine.
    EXPECT_EQ(this->engine->scene()->scheduler().RunningRoutines(), before + 3);
}

// The truck reference is still set here; being inactive is enough to hold the rig in place.
TYPED_TEST(RigStepsTest, AnInactiveTruckStopsTheViews) {
    this->Frames(1);
    const Vec3 at = this->rig->transform().position();
    this->truck->SetActive(false);
    this->truck->transform().SetPosition({0, 0, 30});
    this->Frames(2);
    ExpectNear(this->rig->transform().position(), at);
}

// ---- collision shake ----

TYPED_TEST(RigStepsTest, ImpactAlongXGivesTheWorkedShake) {
    // The rig is still at its scene pose, its axes aligned with the world's.
    const float fov = this->lens->fieldOfView;
    // The impact is scaled by 1 / 30, so 30 m/s gives the vector (1, 0, 0), from it an offset of
    // -5 and a roll of -10 degrees. The second impact, at 15 m/s along z, gives half of each: -2.5
    // and a pitch of -5.
    this->rig->Collision(Impact({30, 0, 0}, {1, 0, 0}));
    ExpectNear(this->rig->collisionVector, {1, 0, 0}, 1e-6f);
    ExpectNear(this->rig->collisionPos, {-5, 0, 0}, 1e-6f);
    EXPECT_EQ(this->rig->collisionRot, Quat::Euler(0, 0, -10));
    EXPECT_FLOAT_EQ(this->rig->targetFieldOfView, fov - 15);
    // A second impact adds to the offset and replaces the rotation.
    this->rig->Collision(Impact({0, 0, 15}, {0, 0, 1}));
    ExpectNear(this->rig->collisionPos, {-5, 0, -2.5f}, 1e-6f);
    EXPECT_EQ(this->rig->collisionRot, Quat::Euler(-5, 0, 0));
    // Taken from the lens's current field of view, not from the previous target, so two impacts do
    // not narrow it by 30.
    EXPECT_FLOAT_EQ(this->rig->targetFieldOfView, fov - 15);
}

TYPED_TEST(RigStepsTest, ImpactGate) {
    struct Case {
        const char* what;
        Vec3 rv, n;
        bool shakes;
    };
    const float s = std::sqrt(0.5f);
    // The velocity is first scaled by f = 1 - |up . n|, then its part along n must reach 5.
    // Slanted at 30 m/s: 30 * 0.293 = 8.79, times 0.707 is 6.2, which shakes; at 20 m/s it is 4.1,
    // which does not. A normal along up or down gives f = 0.
    const std::vector<Case> cases = {
        {"exactly 5", {5, 0, 0}, {1, 0, 0}, true},
        {"4.99", {4.99f, 0, 0}, {1, 0, 0}, false},
        {"normal along the rig's up", {0, 30, 0}, {0, 1, 0}, false},
        {"normal along the rig's down", {30, 30, 0}, {0, -1, 0}, false},
        // 45 degrees from up: f = 1 - s, and only the part of cv along n counts.
        {"slanted, strong", {0, 0, 30}, {0, s, s}, true},
        {"slanted, weak", {0, 0, 20}, {0, s, s}, false},
        {"glancing", {0, 0, 30}, {1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // Offsets add up across impacts, so a leftover from one case would make the next look like
        // a shake.
        this->rig->collisionPos = Vec3::Zero();
        this->rig->Collision(Impact(c.rv, c.n));
        EXPECT_EQ(this->rig->collisionPos != Vec3::Zero(), c.shakes) << c.what;
    }
}

TYPED_TEST(RigStepsTest, ImpactIgnoredOutsideTheChaseViewHiddenDisabledOrWithoutContacts) {
    struct Case {
        const char* what;
        void (*prepare)(TypeParam&);
    };
    // The impact is delivered by a direct call, so Collision itself has to check the view,
    // visibility, switch and enabled state.
    const std::vector<Case> cases = {
        {"hood view", [](TypeParam& r) { r.cameraMode = TypeParam::CameraMode::FPS; }},
        {"top view", [](TypeParam& r) { r.cameraMode = TypeParam::CameraMode::TOP; }},
        {"hidden", [](TypeParam& r) { r.isRendering = false; }},
        {"shake off", [](TypeParam& r) { r.TPSCollision = false; }},
        {"component disabled", [](TypeParam& r) { r.SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        // This local engine hides the fixture's inside the loop, and each case gets an untouched
        // rig. No frame runs, so targetFieldOfView must still be 60.
        auto engine = MakeCameraEngine();
        engine->LoadSceneFileNow(CameraDataDir() + "/scenes/rig_" + RigName<TypeParam>() + ".json", 1);
        auto* rig = engine->scene()->Find("Rig")->template GetComponent<TypeParam>();
        c.prepare(*rig);
        rig->Collision(Impact({30, 0, 0}, {1, 0, 0}));
        EXPECT_EQ(rig->collisionPos, Vec3::Zero()) << c.what;
        EXPECT_EQ(rig->collisionVector, Vec3::Zero()) << c.what;
        EXPECT_FLOAT_EQ(rig->targetFieldOfView, 60) << c.what;
    }
    // Without a contact there is no normal to test, so the record is ignored however fast the
    // impact.
    th::Collision none;
    none.relativeVelocity = {30, 0, 0};
    this->rig->Collision(none);
    EXPECT_EQ(this->rig->collisionPos, Vec3::Zero());
}

TYPED_TEST(RigStepsTest, ShakeFadesInTheChaseViewAndTheResetClearsIt) {
    this->Frames(1);
    // The rig now only pitches about x, so its right axis is still the world's.
    this->rig->Collision(Impact({30, 0, 0}, {1, 0, 0}));
    ExpectNear(this->rig->collisionPos, {-5, 0, 0}, 1e-4f);
    this->Frames(1);
    // The offset fades first, by 5 / 60, to -4.583. The pivot then moves 10 / 60 of the way
    // towards that faded value, to -0.764; the other order would give -0.833.
    ExpectNear(this->rig->collisionPos, {-5 * (1 - 5 * kDt), 0, 0}, 1e-4f);
    ExpectNear(this->pivot->transform().localPosition(), {-5 * (1 - 5 * kDt) * 10 * kDt, 0, 0}, 1e-4f);
    EXPECT_EQ(this->rig->collisionRot, Quat::Lerp(Quat::Euler(0, 0, -10), Quat::Identity(), 5 * kDt));
    this->Frames(300);
    ExpectNear(this->pivot->transform().localPosition(), Vec3::Zero(), 1e-3f);

    this->rig->Collision(Impact({30, 0, 0}, {1, 0, 0}));
    // The fresh shake has had no frame to fade, so only the reset caused by the view change can
    // bring it to zero.
    this->rig->ChangeCamera(1);
    this->Frames(1);
    EXPECT_EQ(this->rig->collisionPos, Vec3::Zero());
    EXPECT_EQ(this->rig->collisionRot, Quat::Identity());
    ExpectNear(this->pivot->transform().localPosition(), Vec3::Zero());
}

// ---- occlusion ----

// The truck at the origin with its chassis around it and a bed behind it (off unless a case turns it on),
// a wall across the chase line 5.5 m behind the truck, the same wall on the cargo layer, and a trigger
// zone in front of them.
template <class Rig>
class RigOcclusionTest : public RigStepsTest<Rig> {
protected:
    // The base constructor has already loaded the plain scene; this replaces that engine. Only rig
    // is looked up again, so truck, body, pivot and lens must not be used in these tests.
    RigOcclusionTest() {
        this->engine = MakeCameraEngine();
        this->engine->LoadSceneFileNow(CameraDataDir() + "/scenes/occlusion_" + RigName<Rig>() + ".json", 1);
        this->rig = this->engine->scene()->Find("Rig")->template GetComponent<Rig>();
    }
    // A failed ASSERT leaves only this helper, not the calling test.
    void Show(const char* path, bool on) {
        Entity* e = this->engine->scene()->Find(path);
        ASSERT_NE(e, nullptr) << path;
        e->SetActive(on);
    }
    // Where the line from the truck to the unobstructed rig meets the wall's near face, 0.2 m off it.
    static Vec3 InFrontOfWall() {
        // Scales the free position to where its line crosses z = -5.5: for TruckCam t = 5.5 /
        // 11.780 = 0.467 and y is about 3.01. The 0.2 m is then added along the wall's normal, so
        // it changes z alone.
        const Vec3 free = Chase<Rig>::kStandstill;
        const float t = -5.5f / free.z;
        return {0, free.y * t, -5.5f + 0.2f};
    }
};
TYPED_TEST_SUITE(RigOcclusionTest, RigTypes);

TYPED_TEST(RigOcclusionTest, AnObstacleOnTheLinePullsTheRigInFrontOfIt) {
    this->Frames(1);
    ExpectNear(this->rig->transform().position(), Chase<TypeParam>::kStandstill, 1e-3f);
    const Quat unobstructed = this->rig->transform().rotation();
    this->Show("Wall", true);
    this->Frames(1);
    ExpectNear(this->rig->transform().position(), this->InFrontOfWall(), 1e-3f);
    EXPECT_EQ(this->rig->transform().rotation(), unobstructed);  // only the position moves
    // Each frame starts from the unobstructed position again.
    this->Show("Wall", false);
    this->Frames(1);
    ExpectNear(this->rig->transform().position(), Chase<TypeParam>::kStandstill, 1e-3f);
}

TYPED_TEST(RigOcclusionTest, WhatDoesNotOcclude) {
    struct Case {
        const char* what;
        const char* show[2];
        void (*prepare)(TypeParam&);
    };
    // Only the first hit counts. In the trigger case the zone is hit before the wall and ends the
    // test, so the rig stays where it is although a solid wall stands behind the zone.
    const std::vector<Case> cases = {
        {"the truck's own colliders", {"Truck/Bed", nullptr}, nullptr},
        {"a trigger in front of the wall", {"Wall", "Zone"}, nullptr},
        {"a layer outside the mask",
         {"CargoWall", nullptr},
         [](TypeParam& r) { r.occlusionLayerMask = kAllLayers & ~(1u << layers::kCargo); }},
        {"occlusion off", {"Wall", nullptr}, [](TypeParam& r) { r.useOcclusion = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypeParam* rig = this->rig;
        for (const char* name : c.show)
            if (name) this->Show(name, true);
        if (c.prepare) c.prepare(*rig);
        this->Frames(1);
        ExpectNear(rig->transform().position(), Chase<TypeParam>::kStandstill, 1e-3f);
        // Every case shares one scene, so what it showed and changed is undone before the next.
        for (const char* name : c.show)
            if (name) this->Show(name, false);
        rig->occlusionLayerMask = kAllLayers;
        rig->useOcclusion = true;
    }
    // With the bed on, the cargo-layer wall behind it is still hidden by the first hit, the truck's own.
    this->Show("Truck/Bed", true);
    // The mask is back to all layers, so this wall would pull the rig in if the bed were not in
    // front of it.
    this->Show("CargoWall", true);
    this->Frames(1);
    ExpectNear(this->rig->transform().position(), Chase<TypeParam>::kStandstill, 1e-3f);
}

// The top view's position is recorded before the wall appears, so any pull-in would show as a
// difference.
TYPED_TEST(RigOcclusionTest, OnlyTheChaseViewTestsOcclusion) {
    this->Frames(1);
    this->rig->ChangeCamera(5);
    this->Frames(1);
    const Vec3 top = this->rig->transform().position();
    this->Show("Wall", true);
    this->Frames(1);
    ExpectNear(this->rig->transform().position(), top, 1e-4f);
}

// ---- framing routines ----

TYPED_TEST(RigStepsTest, FramingRoutinesCountDownThreeOrFiveSecondsOfFrameTime) {
    // Otherwise taking the target in the first frame would start a routine of its own and spoil
    // the count.
    this->rig->TPSAutoFocus = false;
    // A quarter second is exact in binary, so the frame times add up without rounding and the
    // lengths can be compared for equality: 12 frames for 3 s, 20 for 5 s.
    const float dt = 0.25f;
    this->Frames(1, dt);
    Scheduler& sched = this->engine->scene()->scheduler();
    ASSERT_EQ(sched.RunningRoutines(), 0u);
    Transform& a = this->truck->transform();
    struct Case {
        int bounds;
        float seconds;
    };
    for (Case c : std::vector<Case>{{0, 3}, {1, 3}, {2, 3}, {3, 5}}) {
        switch (c.bounds) {
            case 0:
                this->rig->StartRoutine(this->rig->AutoFocus());
                break;
            case 1:
                this->rig->StartRoutine(this->rig->AutoFocus(a));
                break;
            case 2:
                this->rig->StartRoutine(this->rig->AutoFocus(a, a));
                break;
            default:
                this->rig->StartRoutine(this->rig->AutoFocus(a, a, a));
                break;
        }
        int frames = 0;
        // The limit of 100 frames turns a routine that never ends into a failed comparison instead
        // of a hang.
        while (sched.RunningRoutines() > 0 && frames < 100) {
            this->Frames(1, dt);
            ++frames;
        }
        EXPECT_EQ(frames * dt, c.seconds) << c.bounds << " bounds";
    }
}

TYPED_TEST(RigStepsTest, TakingTheTargetStartsOneFramingRoutineWhenAutoFocusIsOn) {
    Scheduler& sched = this->engine->scene()->scheduler();
    this->Frames(1, 0.25f);
    EXPECT_EQ(sched.RunningRoutines(), 1u);
    // The frame that starts the routine does not count towards its 3 s: after 11 more frames 2.75
    // s have passed and it still runs, and the twelfth ends it.
    this->Frames(11, 0.25f);
    EXPECT_EQ(sched.RunningRoutines(), 1u);
    this->Frames(1, 0.25f);
    EXPECT_EQ(sched.RunningRoutines(), 0u);
}

// ---- spawn events ----

TYPED_TEST(RigStepsTest, EnablingTheRigTellsOnlyItsOwnClassListeners) {
    std::vector<std::string> told;
    // For either class, own and one of the two named listeners share an event, so exactly two
    // entries are expected, own first because it subscribed first. An entry from the other class
    // would mean the events are shared.
    auto own = TypeParam::OnQuorvCameraSpawned.Subscribe(
        [&](Entity& QuorvCamera) { told.push_back("own:" + QuorvCamera.name()); });
    auto truckCam =
        TruckCam::OnQuorvCameraSpawned.Subscribe([&](Entity& e) { told.push_back("tc:" + e.name()); });
    auto second =
        Halvor_Camera2::OnQuorvCameraSpawned.Subscribe([&](Entity& e) { told.push_back("h2:" + e.name()); });
    // Switching off must add no entry; only switching on raises the event.
    this->rig->entity().SetActive(false);
    this->rig->entity().SetActive(true);
    const std::string other = std::is_same_v<TypeParam, TruckCam> ? "tc:Rig" : "h2:Rig";
    EXPECT_EQ(told, (std::vector<std::string>{"own:Rig", other}));
    // The events are static and outlive the test body, while the listeners hold the local list by
    // reference.
    TypeParam::OnQuorvCameraSpawned.Unsubscribe(own);
    TruckCam::OnQuorvCameraSpawned.Unsubscribe(truckCam);
    Halvor_Camera2::OnQuorvCameraSpawned.Unsubscribe(second);
}

}  // namespace

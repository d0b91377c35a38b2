/*
 * Puts the outcome of a run to the test through its HUD: countdown, fuel, water, delivery, pause
 * and the exits. A test loads a scene with Run, writes the inputs directly (the static currentTime
 * and aracTersmi, or the FuelCount of the live object), steps frames, and then reads labels,
 * panels and the stored money. Statics are not tied to a scene, so what one run leaves in them is
 * still there when the next one loads. Random draws are queued with Force ahead of the step that
 * takes them, and delays are measured in frames of 1/60 s.
 */
#include "RunFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiScript.h"
#include "game/menu/Loading.h"
#include "game/run/CanvasControl.h"
#include "game/run/CarLight.h"
#include "game/run/MapManager.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

constexpr Color kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1};

// The run scene of the test build table: scene 2 (and the same file as scene 3), StartTime 90,
// FuelSpeed 0.5, the HUD under "HUD".
class CanvasControlTest : public RunFixture {
protected:
    // Steps one frame after loading so that the run has started. Write currentTime after this
    // call, not before: the start sets it to 90 and would overwrite an earlier value.
    CanvasControl& Run(int index = 2) {
        Load(index);
        Frames(1);
        return One<CanvasControl>();
    }
    CanvasControl& C() { return One<CanvasControl>(); }
    bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
    std::string Label(const std::string& path) { return Get<Text>(path).text; }
    bool Lost() { return State(C(), "isGameover").get<bool>(); }
    // The field reads the opposite of its name: isStopped is true while the clock runs and turns
    // false on pause, loss or delivery.
    bool ClockRuns() { return State(C(), "isStopped").get<bool>(); }
    // One frame of no time at all: the labels refresh, the clock does not move.
    void Still() {
        // The old scale is put back afterwards, so a paused run stays paused. An ordinary frame
        // would spoil exact values: 60.0 would tick to 59.983 and read "0:60" instead of "1:0".
        // The checks for a lost run still take place in such a frame.
        float scale = E().time().timeScale;
        E().time().timeScale = 0;
        Frames(1);
        E().time().timeScale = scale;
    }
    // A failed ASSERT in a helper returns from the helper alone, so the calling test goes on after
    // a press that was refused.
    void Press(const std::string& path) { ASSERT_TRUE(PressButton(At(path))) << path; }
};

TEST_F(CanvasControlTest, ARunStartsWithTheSceneCountdownAndTheTrailerFound) {
    // Both statics start out with the values of a lost run, so the test fails if the start does
    // not reset them.
    CanvasControl::aracTersmi = true;
    CanvasControl::currentTime = -3;
    CanvasControl& c = Run();
    EXPECT_FALSE(CanvasControl::aracTersmi);
    // The first frame has already taken its 1/60 s. The label still shows 1:30, because the
    // remainder 29.98 rounds to 30.
    EXPECT_NEAR(CanvasControl::currentTime, 90.0f - 1.0f / 60.0f, 1e-4f);
    EXPECT_EQ(State(c, "Trailer")["path"], "TestTruck0/Trailer");
    EXPECT_EQ(State(c, "Truck")["path"], "TestTruck0");
    EXPECT_FALSE(Lost());
    EXPECT_TRUE(ClockRuns());
    EXPECT_EQ(Label("HUD/Time"), "1:30");
}

TEST_F(CanvasControlTest, CountdownLabelRoundsTheSecondsWithoutPaddingAndTurnsRedAtSixty) {
    struct Case {
        float seconds;
        const char* label;
        Color color;
    };
    // Minutes are cut off and the remainder is rounded on its own, with no carry: 179.6 gives 2
    // minutes and 59.6, hence "2:60" and not "3:0". Halves go up, so 0.5 reads "0:1". Red includes
    // the limit itself: 60.5 is white, 60.0 is red.
    const Case cases[] = {{125.2f, "2:5", kWhite}, {179.6f, "2:60", kWhite}, {60.5f, "1:1", kWhite},
                          {60.0f, "1:0", kRed},    {59.5f, "0:60", kRed},    {9.4f, "0:9", kRed},
                          {0.5f, "0:1", kRed}};
    Run();
    for (const Case& c : cases) {
        CanvasControl::currentTime = c.seconds;
        Still();
        EXPECT_EQ(Label("HUD/Time"), c.label) << c.seconds;
        EXPECT_EQ(Get<Text>("HUD/Time").color, c.color) << c.seconds;
    }
}

TEST_F(CanvasControlTest, TimeFormatKeepsTheSignOfTheRemainder) {
    // Division truncates toward zero and the remainder keeps its sign, so -65 splits into -1 and
    // -5. A remainder that rounds to zero shows no minus, and minutes run past 59 because there is
    // no hours part.
    EXPECT_EQ(CanvasControl::FormatTime(-5.2f), "0:-5");
    EXPECT_EQ(CanvasControl::FormatTime(-65.0f), "-1:-5");
    EXPECT_EQ(CanvasControl::FormatTime(-0.3f), "0:0");
    EXPECT_EQ(CanvasControl::FormatTime(3600.4f), "60:0");
}

TEST_F(CanvasControlTest, FuelGaugeFillsByFuelLeftAndTurnsRedAtTwenty) {
    struct Case {
        float fuel;
        float fill;
        Color color;
    };
    // The fill is fuel / 100, held at 1 for an overfull tank (150). The colour changes at 20
    // inclusive: 20.5 is still green.
    const Case cases[] = {
        {100, 1, kGreen}, {150, 1, kGreen}, {20.5f, 0.205f, kGreen}, {20, 0.2f, kRed}, {5, 0.05f, kRed}};
    Run();
    for (const Case& c : cases) {
        C().FuelCount = c.fuel;
        Still();
        EXPECT_NEAR(Get<Image>("HUD/Fuel").fillAmount(), c.fill, 1e-6f) << c.fuel;
        EXPECT_EQ(Get<Image>("HUD/Fuel").color, c.color) << c.fuel;
    }
}

TEST_F(CanvasControlTest, ClockAndFuelRunDownWithGameTime) {
    Run();
    float time = CanvasControl::currentTime, fuel = C().FuelCount;
    // Sixty frames make one second, which costs one second of clock and, at FuelSpeed 0.5, half a
    // unit of fuel.
    Frames(60);
    EXPECT_NEAR(CanvasControl::currentTime, time - 1.0f, 1e-3f);
    EXPECT_NEAR(C().FuelCount, fuel - 0.5f, 1e-3f);
}

TEST_F(CanvasControlTest, TimeReachingExactlyZeroLosesTheRunAndTheResultFollowsASecondLater) {
    Prefs().SetInt(keys::kDolar, 5000);
    Run();
    // Zero itself must lose the run. The frame without time keeps the value from slipping to
    // -1/60, which would hide a comparison that excludes zero.
    CanvasControl::currentTime = 0;
    Still();
    EXPECT_TRUE(Lost());
    EXPECT_FALSE(ClockRuns());
    EXPECT_FALSE(Shown("HUD/Controls"));
    EXPECT_EQ(Get<Text>("HUD/Time").color, kRed);
    // The result is due after 60 frames: at 58 the panel must still be hidden, at 61 it must be
    // up.
    Frames(58);
    EXPECT_FALSE(Shown("HUD/GameOverPanel"));
    Frames(3);
    EXPECT_TRUE(Shown("HUD/GameOverPanel"));
    // The damage draw is not forced here, so the test checks just that something was charged on
    // top of the fixed 1500.
    EXPECT_LT(Prefs().GetInt(keys::kDolar), 5000 - 1500);
    // The clock stays stopped behind the game-over panel.
    EXPECT_FLOAT_EQ(CanvasControl::currentTime, 0.0f);
    EXPECT_EQ(Label("HUD/Time"), "0:0");
}

TEST_F(CanvasControlTest, AnEmptyTankWithTimeLeftLosesTheRunByFuel) {
    Run();
    C().FuelCount = 0;
    // With no consumption the tank stays at exactly 0, and with nearly 90 s on the clock fuel is
    // the one possible cause of the loss.
    C().FuelSpeed = 0;
    Still();
    EXPECT_TRUE(Lost());
    EXPECT_FALSE(ClockRuns());
    EXPECT_FALSE(Shown("HUD/Controls"));
    Frames(62);
    EXPECT_TRUE(Shown("HUD/GameOverPanel"));
}

TEST_F(CanvasControlTest, WaterLosesTheRunTwoSecondsLaterAndTimeWinsInTheSameFrame) {
    // Water alone: the result after 2 s.
    Run();
    CanvasControl::aracTersmi = true;
    Frames(1);
    EXPECT_TRUE(Lost());
    EXPECT_FALSE(ClockRuns());
    // Brackets the delay of two seconds: 111 frames after the flag is raised are 1.85 s, and the
    // 12 that follow bring it to 2.05 s.
    Frames(110);
    EXPECT_FALSE(Shown("HUD/GameOverPanel"));
    Frames(12);
    EXPECT_TRUE(Shown("HUD/GameOverPanel"));

    // Water raised in the frame in which time runs out: lost by time, the result after 1 s.
    Run();
    CanvasControl::currentTime = 0;
    CanvasControl::aracTersmi = true;
    Still();
    EXPECT_TRUE(Lost());
    // 62 frames lie between the two delays, so a visible panel proves that the loss by time was
    // chosen; the water result would need about 120.
    Frames(62);
    EXPECT_TRUE(Shown("HUD/GameOverPanel"));
}

TEST_F(CanvasControlTest, DeliveringMissionTwoPaysCargoAndTwoTimeBonuses) {
    Prefs().SetInt(keys::kDolar, 1234);
    Run(2);
    // The two draws are indices into the bonus list: 0 gives 200 and 4 gives 750. Cargo in scene 2
    // is 2 * 5000 + 15000 = 25000, so the total is 25950. TimePrice shows the first bonus alone.
    E().random().Force({0, 4});
    C().ParkEtsinMi();
    EXPECT_TRUE(Shown("HUD/Park"));
    Press("HUD/Park");
    EXPECT_FALSE(Shown("HUD/Park"));
    EXPECT_FALSE(Shown("HUD/Controls"));
    EXPECT_TRUE(Shown("HUD/FinishPanel"));
    EXPECT_EQ(Label("HUD/FinishPanel/WoodPrice"), "+25000");
    EXPECT_EQ(Label("HUD/FinishPanel/TimePrice"), "+200");
    EXPECT_EQ(Label("HUD/FinishPanel/ToplamDolar"), "+25950");
    EXPECT_EQ(Prefs().GetInt(keys::kDolar), 1234 + 25950);
    EXPECT_EQ(CanvasControl::TotalDolar, 1234 + 25950);
    EXPECT_TRUE(Logged("27184"));
    EXPECT_FALSE(Get<AudioSource>("Level").enabled());
    // Nothing left in the queue means that the payout took both draws.
    EXPECT_EQ(E().random().ForcedPending(), 0u);
}

TEST_F(CanvasControlTest, PayoutDrawsEachBonusFromAllFiveEntries) {
    const int bonus[] = {200, 250, 500, 600, 750};
    for (int i = 0; i < 5; ++i) {
        Prefs().SetInt(keys::kDolar, 0);
        Run(3);
        // Shifting the second index by two lets every entry come up once in each position, always
        // paired with a different one. For i = 3 the pair is 600 and 200, paid on top of 30000 for
        // scene 3.
        E().random().Force({i, (i + 2) % 5});
        C().FillFinishValues();
        EXPECT_EQ(Label("HUD/FinishPanel/TimePrice"), "+" + std::to_string(bonus[i]));
        EXPECT_EQ(Prefs().GetInt(keys::kDolar), 3 * 5000 + 15000 + bonus[i] + bonus[(i + 2) % 5]);
    }
}

TEST_F(CanvasControlTest, FailingWithLessMoneyThanThePenaltyStoresANegativeBalance) {
    const int damage[] = {20, 25, 50, 60, 75, 100};
    for (int k = 0; k < 6; ++k) {
        Prefs().SetInt(keys::kDolar, 1000);
        Run();
        E().random().Force({k});
        CanvasControl::aracTersmi = true;
        // 125 frames are 2.08 s, just past the delay for water, so the charge has been made.
        Frames(125);
        EXPECT_EQ(Label("HUD/GameOverPanel/WoodPrice"), "-1500");
        EXPECT_EQ(Label("HUD/GameOverPanel/DamagePrice"), "-" + std::to_string(damage[k]));
        EXPECT_EQ(Label("HUD/GameOverPanel/ToplamDolar"), "-" + std::to_string(1500 + damage[k]));
        // The balance is not held at zero: with k = 2 it is 1000 - 1500 - 50 = -550.
        EXPECT_EQ(Prefs().GetInt(keys::kDolar), 1000 - 1500 - damage[k]);
        EXPECT_EQ(CanvasControl::TotalDolar, 1000 - 1500 - damage[k]);
        EXPECT_FALSE(Get<AudioSource>("Level").enabled());
        // Charged once, however long the panel stays.
        Frames(600);
        EXPECT_EQ(Prefs().GetInt(keys::kDolar), 1000 - 1500 - damage[k]);
    }
    // The balance after the fifth draw: 1000 - 1500 - 75.
    EXPECT_TRUE(Logged("-575"));
}

TEST_F(CanvasControlTest, MissionIndexIsOnlyEverRaisedToTheDeliveredScene) {
    struct Case {
        int scene;
        int32_t stored;
        int32_t expected;
    };
    // The stored value becomes the larger of itself and the scene index. Delivering scene 2 with 3
    // stored keeps 3, so replaying an early mission takes no progress away.
    const Case cases[] = {{2, 0, 2}, {3, 2, 3}, {2, 2, 2}, {2, 3, 3}, {3, 7, 7}};
    for (const Case& c : cases) {
        Prefs().SetInt(keys::kMissionIndexNum, c.stored);
        Run(c.scene);
        C().FillFinishValues();
        EXPECT_EQ(Prefs().GetInt(keys::kMissionIndexNum), c.expected) << c.scene << " " << c.stored;
    }
}

TEST_F(CanvasControlTest, PauseFreezesTheRunAndResumeGoesOn) {
    Run();
    Frames(30);
    Press("HUD/Controls/Pause");
    EXPECT_EQ(E().time().timeScale, 0.0f);
    EXPECT_FALSE(Shown("HUD/Controls"));
    EXPECT_TRUE(Shown("HUD/StopPanel"));
    EXPECT_FALSE(ClockRuns());
    std::string label = Label("HUD/Time");
    float time = CanvasControl::currentTime;
    Frames(600);
    EXPECT_EQ(CanvasControl::currentTime, time);
    EXPECT_EQ(Label("HUD/Time"), label);
    Press("HUD/StopPanel/Resume");
    EXPECT_EQ(E().time().timeScale, 1.0f);
    EXPECT_TRUE(Shown("HUD/Controls"));
    EXPECT_FALSE(Shown("HUD/StopPanel"));
    EXPECT_TRUE(ClockRuns());
    // One second of play costs one second of clock; the 600 paused frames are not made up for on
    // resuming.
    Frames(60);
    EXPECT_NEAR(CanvasControl::currentTime, time - 1.0f, 1e-3f);
}

TEST_F(CanvasControlTest, LightButtonsSetTheFlagAndSwapTheirImages) {
    Run();
    EXPECT_TRUE(Shown("HUD/Controls/Light/Off"));
    EXPECT_FALSE(Shown("HUD/Controls/Light/On"));
    // The image shown tells the present state, not what a press will do: pressing Off switches the
    // lights on.
    Press("HUD/Controls/Light/Off");
    EXPECT_TRUE(CarLight::isLighting);
    EXPECT_TRUE(Shown("HUD/Controls/Light/On"));
    EXPECT_FALSE(Shown("HUD/Controls/Light/Off"));
    Press("HUD/Controls/Light/On");
    EXPECT_FALSE(CarLight::isLighting);
    EXPECT_TRUE(Shown("HUD/Controls/Light/Off"));
    EXPECT_FALSE(Shown("HUD/Controls/Light/On"));
}

TEST_F(CanvasControlTest, ExitsLoadTheMenuOrReplayTheMission) {
    // Main menu from the pause panel: the menu's loading bar restarts, time runs again.
    Run();
    // Both values are set to the opposite of what the menu exit should leave, so that its reset is
    // visible.
    Loading::isloading = false;
    Loading::fillCount = 100;
    Press("HUD/Controls/Pause");
    Press("HUD/StopPanel/Menu");
    // The press just requests the load, while the time scale is restored at once. The scene itself
    // changes in the next frame.
    EXPECT_EQ(E().pendingSceneLoad(), 0);
    EXPECT_TRUE(Loading::isloading);
    EXPECT_EQ(Loading::fillCount, 0.0f);
    EXPECT_EQ(E().time().timeScale, 1.0f);
    Frames(1);
    EXPECT_EQ(E().currentSceneIndex(), 0);

    // Next from the finish panel: the loading values stay as they are.
    Run();
    Loading::isloading = false;
    Loading::fillCount = 100;
    C().FillFinishValues();
    Press("HUD/FinishPanel/Next");
    EXPECT_EQ(E().pendingSceneLoad(), 0);
    EXPECT_FALSE(Loading::isloading);
    EXPECT_EQ(Loading::fillCount, 100.0f);

    // Restart from the pause panel: "GecisSayı" up by exactly one, the same mission again, unpaused.
    Prefs().SetInt(keys::kGecisSayi, 4);
    Run(3);
    Press("HUD/Controls/Pause");
    Press("HUD/StopPanel/Restart");
    EXPECT_EQ(Prefs().GetInt(keys::kGecisSayi), 5);
    EXPECT_EQ(E().pendingSceneLoad(), 3);
    EXPECT_EQ(E().time().timeScale, 1.0f);
    // The first frame carries out the load and the second is the first tick of the new run, hence
    // 90 less 1/60 s.
    Frames(2);
    EXPECT_EQ(E().currentSceneIndex(), 3);
    EXPECT_NEAR(CanvasControl::currentTime, 90.0f - 1.0f / 60.0f, 1e-4f);
}

// Delivery and loss exclude each other.
TEST_F(CanvasControlTest, ADeliveredRunCannotBeLostBehindTheFinishPanel) {
    Prefs().SetInt(keys::kDolar, 0);
    Run(2);
    // Two draws of index 0 pay 200 each: 25000 + 400 = 25400.
    E().random().Force({0, 0});
    C().ParkEtsinMi();
    Press("HUD/Park");
    EXPECT_EQ(Prefs().GetInt(keys::kDolar), 25400);
    float time = CanvasControl::currentTime;
    // Two causes of loss are raised together, and 300 frames outlast both result delays, so a late
    // penalty would show up as well.
    CanvasControl::aracTersmi = true;
    C().FuelCount = 0;
    Frames(300);
    EXPECT_FALSE(Lost());
    EXPECT_FALSE(Shown("HUD/GameOverPanel"));
    EXPECT_EQ(CanvasControl::currentTime, time);  // the clock stopped at the delivery
    EXPECT_EQ(Prefs().GetInt(keys::kDolar), 25400);
    // Nor paid twice.
    C().ParkEtsinMi();
    EXPECT_FALSE(Shown("HUD/Park"));
    C().FillFinishValues();
    EXPECT_EQ(Prefs().GetInt(keys::kDolar), 25400);
}

TEST_F(CanvasControlTest, ALostRunIsNotPaidEvenBeforeItsResultShows) {
    Prefs().SetInt(keys::kDolar, 0);
    Run(2);
    // The button is offered first, so that the loss has something to take away.
    C().ParkEtsinMi();
    CanvasControl::currentTime = 0;
    Still();
    EXPECT_FALSE(Shown("HUD/Park"));  // the lost run takes the park button away
    C().FillFinishValues();           // and a press that still gets through pays nothing
    C().ParkEtsinMi();
    EXPECT_FALSE(Shown("HUD/Park"));
    // The penalty is drawn when the panel appears, a second after the loss, so queuing it here is
    // early enough. Index 0 adds 20 to the 1500.
    E().random().Force({0});
    Frames(70);
    EXPECT_FALSE(Shown("HUD/FinishPanel"));
    EXPECT_TRUE(Shown("HUD/GameOverPanel"));
    EXPECT_EQ(Prefs().GetInt(keys::kDolar), -1520);
    EXPECT_EQ(Prefs().GetInt(keys::kMissionIndexNum), 0);
}

TEST_F(CanvasControlTest, TheZoneOffersAndWithdrawsTheParkButton) {
    Run();
    EXPECT_FALSE(Shown("HUD/Park"));
    C().ParkEtsinMi();
    EXPECT_TRUE(Shown("HUD/Park"));
    C().ParkEtmeDursun();
    EXPECT_FALSE(Shown("HUD/Park"));
    // A hidden button refuses the press and reports false, so the finish panel cannot open this
    // way.
    EXPECT_FALSE(PressButton(At("HUD/Park")));
    EXPECT_FALSE(Shown("HUD/FinishPanel"));
}

}  // namespace
}  // namespace th::test

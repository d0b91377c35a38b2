// Every mission of the game, headless, through the real loop: the autopilot delivers it before time and
// fuel run out, the payout lands in the saved money and the next mission opens; a run driven into the
// water is lost 2 s later and charged once; the scene files check out; the same scenario twice prints
// the same bytes.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>

#include <sys/wait.h>
#include <unistd.h>

#include "app/Autopilot.h"
#include "app/GameApp.h"
#include "app/ScenarioRunner.h"
#include "engine/core/SceneLibrary.h"
#include "engine/store/PrefStore.h"
#include "engine/vehicle/CargoBed.h"
#include "game/run/CanvasControl.h"
#include "game/run/MissionRoute.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

// Missions are played in this process on a real engine: a test writes the saved prefs, loads the
// mission's scene and then steps frames of 1/60 s by hand, so game time moves only when a frame
// runs. Drive joins the autopilot to those frames and hands back how the run ended, after which
// the test compares the money, the mission index and the panels with what it set up. The file and
// determinism tests also launch the built binary through RunBinary and judge it by exit status and
// standard output.
constexpr int kMissions = 6;
constexpr float kDt = 1.0f / 60.0f;

// Static members such as CanvasControl::currentTime live as long as the process, not the engine,
// so they are reset here, before a scene is loaded, to keep one case's values out of the next.
std::unique_ptr<Engine> GameEngine() {
    EngineConfig c;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    c.echoLog = false;
    auto e = CreateGameEngine(c);
    e->types().ResetAllStatics();
    return e;
}

// Runs the autopilot until the run ends; returns the final status.
Autopilot::Status Drive(Engine& engine, float timeoutSeconds) {
    Autopilot pilot(engine);
    // The timeout is game time turned into a frame count: 120 s gives about 7200 steps, however
    // long they take on the clock.
    for (int i = 0; i < static_cast<int>(timeoutSeconds / kDt); ++i) {
        // The pilot steps before the frame, and a finished run returns at once, so engine time
        // still stands at the frame in which the end was noticed.
        Autopilot::Status s = pilot.Step(kDt);
        if (s == Autopilot::Status::Delivered || s == Autopilot::Status::Lost) return s;
        engine.Frame(kDt);
    }
    pilot.Release();
    return Autopilot::Status::Driving;
}

constexpr int kTrucks = 4;

// Every mission with every truck of the garage: the weakest must still make it, the dearest faster.
class MissionE2ETest : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(MissionE2ETest, AutopilotDeliversBeforeTimeAndFuelRunOut) {
    const auto [mission, truck] = GetParam();
    auto engine = GameEngine();
    PrefStore& prefs = PrefStore::Of(*engine);
    prefs.SetInt(keys::kDolar, 1000);
    // The saved index trails the mission number by one: mission 3 starts with 2 saved, and its
    // delivery must raise that to 3.
    prefs.SetInt(keys::kMissionIndexNum, mission - 1);
    prefs.SetInt(keys::kSelectedCarNum, truck);
    engine->LoadSceneNow(mission);
    engine->Frame(kDt);
    auto* control = engine->scene()->FindObjectOfType<CanvasControl>();
    ASSERT_NE(control, nullptr);
    const float startTime = control->StartTime;

    // Five seconds more than the mission's own clock, so that running out of time ends as Lost and
    // not as Drive's timeout.
    ASSERT_EQ(Drive(*engine, startTime + 5), Autopilot::Status::Delivered)
        << "mission " << mission << ", truck " << truck;
    EXPECT_GT(CanvasControl::currentTime, 0.0f);
    EXPECT_GT(control->FuelCount, 0.0f);
    const int32_t paid = prefs.GetInt(keys::kDolar) - 1000;
    // The payout grows by 5000 per mission within a fixed band: mission 2 must pay between 25400
    // and 26500.
    EXPECT_GE(paid, 5000 * mission + 15400);
    EXPECT_LE(paid, 5000 * mission + 16500);
    EXPECT_EQ(prefs.GetInt(keys::kMissionIndexNum), mission);
    EXPECT_TRUE(control->FinishPanel->activeInHierarchy());
    EXPECT_FALSE(control->IsLost());
    RecordProperty("seconds_left", std::to_string(CanvasControl::currentTime));
    RecordProperty("fuel_left", std::to_string(control->FuelCount));
    auto* bed = engine->scene()->FindWithTag(tags::kVagon)->GetComponent<CargoBed>();
    // In the printed line, -1 means no CargoBed was found, as distinct from 0 logs carried.
    int logs = bed ? bed->carriedCount() : -1;
    std::printf(
        "mission %d, truck %d: delivered in %.1f s with %.1f s and %.1f fuel left of %.0f s, %d logs "
        "aboard\n",
        mission, truck, startTime - CanvasControl::currentTime, CanvasControl::currentTime,
        control->FuelCount, startTime, logs);
}

// Range leaves out its end, so this yields missions 1 to 6 with trucks 0 to 3, 24 cases with names
// like Mission3Truck2.
INSTANTIATE_TEST_SUITE_P(EveryMissionAndTruck, MissionE2ETest,
                         testing::Combine(testing::Range(1, kMissions + 1), testing::Range(0, kTrucks)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "Mission" + std::to_string(std::get<0>(info.param)) + "Truck" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(MissionWaterTest, DrivingIntoTheWaterLosesTheRunTwoSecondsLaterAndChargesOnce) {
    auto engine = GameEngine();
    PrefStore::Of(*engine).SetInt(keys::kDolar, 3000);
    engine->LoadSceneNow(1);
    engine->Frame(kDt);
    Scene& scene = *engine->scene();
    // The route is bent into the nearest water zone; the autopilot drives it as it would the road.
    Entity* water = scene.Find("Water/Pond");
    ASSERT_NE(water, nullptr) << "mission 1 needs a water zone named Water/Pond";
    auto* route = scene.FindObjectOfType<MissionRoute>();
    Vec3 start = scene.FindWithTag(tags::kVehicle)->transform().position();
    Vec3 pond = water->transform().position();
    // With the start at 0 and the pond 100 away, the points lie at 0, 50, 100 and 130; the last
    // one keeps the route from ending in the water.
    route->points = {start, start + (pond - start) * 0.5f, pond, pond + (pond - start).Normalized() * 30.0f};

    engine->random().Force({3});  // the damage draw: 60
    ASSERT_EQ(Drive(*engine, 120), Autopilot::Status::Lost);
    auto* control = scene.FindObjectOfType<CanvasControl>();
    EXPECT_TRUE(CanvasControl::aracTersmi);
    const double lostAt = engine->time().time;
    while (engine->time().time < lostAt + 1.9) engine->Frame(kDt);
    EXPECT_FALSE(control->GameOverPanel->activeInHierarchy());
    EXPECT_EQ(PrefStore::Of(*engine).GetInt(keys::kDolar), 3000);
    while (engine->time().time < lostAt + 2.1) engine->Frame(kDt);
    EXPECT_TRUE(control->GameOverPanel->activeInHierarchy());
    EXPECT_EQ(PrefStore::Of(*engine).GetInt(keys::kDolar), 3000 - 1500 - 60);
    // Ten more seconds of game time, in which a second charge would show: the balance has to stay
    // at 1440.
    for (int i = 0; i < 600; ++i) engine->Frame(kDt);
    EXPECT_EQ(PrefStore::Of(*engine).GetInt(keys::kDolar), 3000 - 1500 - 60);
    EXPECT_EQ(PrefStore::Of(*engine).GetInt(keys::kMissionIndexNum), 0);
}

// Runs the real binary; returns its exit status and what it printed on standard output.
int RunBinary(const std::string& args, std::string& out) {
    // The command goes through the shell, so args is split at spaces; standard error is dropped to
    // keep it out of compared output.
    std::string cmd = std::string(TIMBERHAUL_BIN) + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    out.clear();
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MissionFilesTest, CheckPassesForEveryScene) {
    std::string out;
    EXPECT_EQ(RunBinary("check", out), 0);
    auto engine = GameEngine();
    // One more than the missions, because scene 0 is the menu.
    EXPECT_GE(engine->library().SceneCount(), kMissions + 1);
    for (int i = 1; i <= kMissions; ++i) {
        EXPECT_EQ(engine->library().SceneFile(i).filename(), "mission" + std::to_string(i) + ".json");
        EXPECT_NO_THROW(engine->library().CheckSceneFile(engine->library().SceneFile(i))) << i;
    }
}

TEST(MissionDeterminismTest, TheSameAutopilotScenarioPrintsTheSameBytes) {
    auto dir = std::filesystem::temp_directory_path() / ("th_e2e_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto script = dir / "deliver.json";
    // The temporary stream closes at the end of this statement, so the script is completely
    // written before the binary reads it.
    std::ofstream(script) << R"({"seed": 7, "steps": [
        {"prefs": {"Dolar": 500, "SelectedCarNum": 1}},
        {"load": 2},
        {"autopilot": "deliver", "timeout": 300},
        {"seconds": 1},
        {"dump": ["prefs", "fields:CanvasControl", "log"]}
    ]})";
    std::string first, second;
    ASSERT_EQ(RunBinary("sim " + script.string(), first), 0);
    ASSERT_EQ(RunBinary("sim " + script.string(), second), 0);
    std::filesystem::remove_all(dir);
    // Two empty or equally failed runs would also match, hence the checks for some output and for
    // the delivery line.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("autopilot: delivered"), std::string::npos);
}

}  // namespace
}  // namespace th::test

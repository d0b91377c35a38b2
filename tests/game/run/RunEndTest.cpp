// How a run ends in the real mission 1 with the real truck: once it is delivered or lost, no device
// drives the truck any more.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/PrefStore.h"
#include "engine/vehicle/VehicleController.h"
#include "game/run/CanvasControl.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct RunEnd {
    const char* name;
    std::function<void(CanvasControl&)> end;
    // An empty tank brings the truck to a halt; the other ends leave it rolling (but not driven).
    bool halts;
};

class RunEndTest : public testing::TestWithParam<RunEnd> {};

// The player holds the accelerator (keyboard or gamepad: the "Vertical" axis) before, at and after the end.
TEST_P(RunEndTest, TheTruckTakesNoDrivingInputOnceTheRunHasEnded) {
    EngineConfig c;
    c.assetDir = TIMBERHAUL_ASSET_DIR;
    c.echoLog = false;
    auto engine = CreateGameEngine(c);
    engine->types().ResetAllStatics();
    engine->LoadSceneNow(1);
    Scene& scene = *engine->scene();
    auto* control = scene.FindObjectOfType<CanvasControl>();
    ASSERT_NE(control, nullptr);
    engine->input().SetAxis("Vertical", 1);
    for (int i = 0; i < 4 * 60; ++i) engine->Frame(kDt);
    Entity* tractor = scene.FindWithTag(tags::kVehicle);
    ASSERT_NE(tractor, nullptr);
    auto* truck = tractor->GetComponent<VehicleController>();
    ASSERT_NE(truck, nullptr);
    ASSERT_GT(truck->speedKmh(), 15.0f) << "the truck should be under way before the run ends";

    GetParam().end(*control);
    engine->Frame(kDt);
    ASSERT_TRUE(control->IsLost() || control->IsDelivered());
    const float atEnd = truck->speedKmh();
    for (int i = 0; i < 6 * 60; ++i) {
        engine->Frame(kDt);
        ASSERT_EQ(truck->throttle(), 0.0f) << "frame " << i << " after the end";
    }
    EXPECT_LE(truck->speedKmh(), atEnd + 0.5f);
    if (GetParam().halts) {
        EXPECT_LT(truck->speedKmh(), 3.0f);
    }
    // The player may drive again in the next run.
    control->Restart();
    engine->Frame(kDt);
    for (int i = 0; i < 3 * 60; ++i) engine->Frame(kDt);
    auto* next = engine->scene()->FindWithTag(tags::kVehicle)->GetComponent<VehicleController>();
    EXPECT_GT(next->speedKmh(), 10.0f);
}

const RunEnd kEnds[] = {
    {"EmptyTank", [](CanvasControl& c) { c.FuelCount = 0; }, true},
    {"TimeOut", [](CanvasControl&) { CanvasControl::currentTime = 0; }, false},
    {"Water", [](CanvasControl&) { CanvasControl::aracTersmi = true; }, false},
    {"Delivered", [](CanvasControl& c) { c.FillFinishValues(); }, false},
};

INSTANTIATE_TEST_SUITE_P(EveryEnd, RunEndTest, testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// A designer may list the HUD before the level entity: what the run controller looks up when the run
// starts (the trailer, placed with the truck by the level setup) is found whatever the order in the file,
// so an empty tank stops the trailer as well as the tractor.
TEST(RunStartTest, TheRunFindsTheTrailerWhateverTheOrderOfTheEntitiesInTheFile) {
    const std::filesystem::path mission =
        std::filesystem::path(TIMBERHAUL_ASSET_DIR) / "scenes" / "mission1.json";
    Json scene = Json::parse(std::ifstream(mission));
    auto& entities = scene["entities"];
    auto at = [&](const std::string& name) {
        for (size_t i = 0; i < entities.size(); ++i)
            if (entities[i]["name"] == name) return i;
        throw std::runtime_error("mission 1 has no " + name);
    };
    // The HUD moved to the front, before the level setup.
    Json hudFirst = scene;
    hudFirst["entities"].erase(at("HUD"));
    hudFirst["entities"].insert(hudFirst["entities"].begin(), entities[at("HUD")]);
    ASSERT_LT(at("Level"), at("HUD")) << "the shipped mission lists the level first";

    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("timberhaul-order-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Order {
        const char* name;
        Json file;
    };
    for (const Order& order : {Order{"level first", scene}, Order{"HUD first", hudFirst}}) {
        SCOPED_TRACE(order.name);
        const auto file = dir / "mission1.json";
        std::ofstream(file) << order.file.dump();
        EngineConfig c;
        c.assetDir = TIMBERHAUL_ASSET_DIR;
        c.echoLog = false;
        auto engine = CreateGameEngine(c);
        engine->types().ResetAllStatics();
        engine->LoadSceneFileNow(file, 1);
        engine->Frame(kDt);
        Scene& s = *engine->scene();
        auto* control = s.FindObjectOfType<CanvasControl>();
        Entity* trailer = s.FindWithTag(tags::kVagon);
        ASSERT_NE(trailer, nullptr);
        EXPECT_EQ(control->type().FindField("Trailer")->get(*control)["path"], trailer->Path());

        engine->input().SetAxis("Vertical", 1);
        for (int i = 0; i < 4 * 60; ++i) engine->Frame(kDt);
        auto* trailerBody = trailer->GetComponent<Rigidbody>();
        ASSERT_GT(trailerBody->velocity().Magnitude(), 3.0f);
        control->FuelCount = 0;
        engine->Frame(kDt);
        EXPECT_TRUE(control->IsLost());
        EXPECT_LT(trailerBody->velocity().Magnitude(), 0.5f) << "the empty tank stops the trailer too";
        EXPECT_LT(s.FindWithTag(tags::kVehicle)->GetComponent<Rigidbody>()->velocity().Magnitude(), 0.5f);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace th::test

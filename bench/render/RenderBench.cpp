// Frame statistics and frame time of a forest scene (terrain, 2,500 trees, a truck with headlights,
// rain, the minimap lens) at 1280×720 for each terrain quality level; start-up to the first drawn menu
// frame; resident memory. Runs in a real GL context (offscreen without a display).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "DrawingEngine.h"
#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/WidgetRenderer.h"

namespace th {
namespace {

double ResidentMegabytes() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_ForestFrame(benchmark::State& state) {
    auto drawing = bench::DrawingEngine::Make(TIMBERHAUL_ASSET_DIR);
    auto& engine = drawing.engine;
    Renderer& renderer = drawing.renderer;
    // The scene's TerrainQualitySettings gives the terrain the drawing settings of the level.
    engine->SetQualityLevel(int(state.range(0)));
    engine->LoadSceneFileNow(std::string(TIMBERHAUL_BENCH_DATA) + "/forest.json", 1);
    for (int i = 0; i < 5; ++i) engine->Frame(1.0f / 60);
    glFinish();
    for (auto _ : state) {
        engine->Frame(1.0f / 60);
        glFinish();
    }
    const FrameStats& s = renderer.stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = double(s.triangles);
    state.counters["treesFull"] = s.treesFull;
    state.counters["treesBillboard"] = s.treesBillboard;
    state.counters["grass"] = s.grassTufts;
    state.counters["terrainChunks"] = s.terrainChunks;
    state.counters["residentMB"] = ResidentMegabytes();
}
BENCHMARK(BM_ForestFrame)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Mission 1 of the game as the player gets it (the scene file with its HUD and minimap), at each quality
// level, with the widgets drawn on top.
void BM_MissionFrame(benchmark::State& state) {
    auto file = std::filesystem::path(TIMBERHAUL_ASSET_DIR) / "scenes" / "mission1.json";
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("no mission 1 scene");
        return;
    }
    auto drawing = bench::DrawingEngine::Make(TIMBERHAUL_ASSET_DIR);
    auto& engine = drawing.engine;
    Renderer& renderer = drawing.renderer;
    engine->systems().Install(std::make_unique<WidgetRenderer>(engine->log(), &renderer, nullptr));
    engine->SetQualityLevel(int(state.range(0)));
    engine->LoadSceneFileNow(file, 1);
    for (int i = 0; i < 5; ++i) engine->Frame(1.0f / 60);
    glFinish();
    for (auto _ : state) {
        engine->Frame(1.0f / 60);
        glFinish();
    }
    const FrameStats& s = renderer.stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = double(s.triangles);
    state.counters["treesFull"] = s.treesFull;
    state.counters["treesBillboard"] = s.treesBillboard;
    state.counters["grass"] = s.grassTufts;
    state.counters["terrainChunks"] = s.terrainChunks;
    state.counters["residentMB"] = ResidentMegabytes();
}
BENCHMARK(BM_MissionFrame)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Where mission 1's frame goes at each quality level: the renderer's passes timed one by one (waiting for
// the GPU after each, so the frames are slower than above), in milliseconds a frame; "other" is the rest
// of the frame (game logic, the widgets).
void BM_MissionFramePasses(benchmark::State& state) {
    auto drawing = bench::DrawingEngine::Make(TIMBERHAUL_ASSET_DIR);
    auto& engine = drawing.engine;
    Renderer& renderer = drawing.renderer;
    engine->systems().Install(std::make_unique<WidgetRenderer>(engine->log(), &renderer, nullptr));
    engine->SetQualityLevel(int(state.range(0)));
    engine->LoadSceneFileNow(std::filesystem::path(TIMBERHAUL_ASSET_DIR) / "scenes" / "mission1.json", 1);
    for (int i = 0; i < 5; ++i) engine->Frame(1.0f / 60);
    renderer.SetPassTiming(true);
    glFinish();
    double passes[int(FramePass::Count)] = {};
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        engine->Frame(1.0f / 60);
        glFinish();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        for (int p = 0; p < int(FramePass::Count); ++p) passes[p] += renderer.stats().passMs[p];
        ++frames;
    }
    double timed = 0;
    for (int p = 0; p < int(FramePass::Count); ++p) {
        state.counters[kFramePassNames[p]] = passes[p] / frames;
        timed += passes[p];
    }
    state.counters["other"] = (total - timed) / frames;
    state.counters["renderScale"] = renderer.stats().renderScale;
    state.counters["shadowsOn"] = renderer.stats().shadows;
    state.counters["lights"] = renderer.stats().lights;
}
BENCHMARK(BM_MissionFramePasses)
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->UseRealTime();

// From nothing to the first drawn frame of the menu (scene 0): engine, renderer, widgets, scene, frame.
void BM_StartupToFirstMenuFrame(benchmark::State& state) {
    bench::SharedWindow();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto drawing = bench::DrawingEngine::Make(TIMBERHAUL_ASSET_DIR);
        Engine& engine = *drawing.engine;
        engine.systems().Install(std::make_unique<WidgetRenderer>(engine.log(), &drawing.renderer, nullptr));
        engine.LoadSceneNow(0);
        engine.Frame(1.0f / 60);
        glFinish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StartupToFirstMenuFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();

// The ads client's costs: from a load request to the loaded ad for a 200 KB creative against
// timberhaul-server on loopback, and what a shown banner adds to a frame of mission 1 (frame time, the
// widget pass alone, its draw calls). The drawing runs in a real GL context (offscreen without a
// display).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "DrawingEngine.h"
#include "HouseAdServer.h"
#include "app/GameApp.h"
#include "engine/ads/AdsClient.h"
#include "engine/ads/AdsSystem.h"
#include "engine/core/Engine.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/WidgetRenderer.h"
#include "engine/ui/OverlayLayer.h"

namespace th {
namespace {

namespace fs = std::filesystem;

// A folder of house ads with one interstitial whose creative is a PNG of about `kilobytes` KB (noise, so
// that it does not compress).
fs::path AdsWithCreativeOf(int kilobytes, size_t& bytes) {
    fs::path dir = fs::temp_directory_path() / ("timberhaul-ads-bench-" + std::to_string(kilobytes));
    fs::create_directories(dir);
    int w = 320, h = kilobytes * 1024 / (w * 4);
    std::vector<unsigned char> px(size_t(w) * h * 4);
    uint32_t seed = 1;
    for (auto& p : px) p = static_cast<unsigned char>((seed = seed * 1664525u + 1013904223u) >> 24);
    std::string png;
    stbi_write_png_to_func([](void* c, void* d, int n) { static_cast<std::string*>(c)->append((char*)d, n); },
                           &png, w, h, 4, px.data(), w * 4);
    bytes = png.size();
    std::ofstream(dir / "creative.png", std::ios::binary) << png;
    std::ofstream(dir / "house_ads.json")
        << R"({"ads": [{"id": "bench", "title": "Bench", "formats": ["interstitial", "banner"], "creative": "creative.png",)"
        << R"("width": )" << w << R"(, "height": )" << h
        << R"(, "clickThrough": "https://store.test/bench", "duration": 15, "skipOffset": 5}]})";
    return dir;
}

void BM_LoadToLoaded(benchmark::State& state) {
    size_t bytes = 0;
    fs::path dir = AdsWithCreativeOf(int(state.range(0)), bytes);
    test::HouseAdServer server([&](server::ServerOptions& o) { o.ads.dir = dir; });
    AdsClient::Options o;
    o.serverUrl = server.VastUrl();
    auto client = AdsClient::Create(o);
    std::mutex mutex;
    std::condition_variable loaded;
    for (auto _ : state) {
        bool done = false, ok = false;
        auto start = std::chrono::steady_clock::now();
        client->LoadInterstitial("bench", {{"zelpo-ordane-sample"}},
                                 [&](std::shared_ptr<FullScreenAd> ad, std::optional<AdError>) {
                                     std::lock_guard lock(mutex);
                                     done = true;
                                     ok = ad != nullptr;
                                     loaded.notify_all();
                                 });
        std::unique_lock lock(mutex);
        loaded.wait(lock, [&] { return done; });
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok) state.SkipWithError("the load failed");
    }
    client->WaitUntilIdle(std::chrono::seconds(5));
    state.counters["creativeKB"] = double(bytes) / 1024;
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadToLoaded)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Mission 1 at quality 0 with its widgets; range(0) 1: with the bottom banner shown. range(1) 1: time the
// widget pass alone (HUD and overlay), else the whole frame.
void BM_BannerInMission(benchmark::State& state) {
    bool withBanner = state.range(0) != 0, widgetsOnly = state.range(1) != 0;
    size_t bytes = 0;
    fs::path dir = AdsWithCreativeOf(20, bytes);
    test::HouseAdServer server([&](server::ServerOptions& o) { o.ads.dir = dir; });
    auto drawing = bench::DrawingEngine::Make(TIMBERHAUL_ASSET_DIR);
    auto& engine = drawing.engine;
    Renderer& renderer = drawing.renderer;
    auto w = std::make_unique<WidgetRenderer>(engine->log(), &renderer, nullptr);
    WidgetRenderer& widgets = *w;
    widgets.SetOverlayLayer(engine->systems().Find<OverlayLayer>());
    engine->systems().Install(std::move(w));
    engine->SetQualityLevel(0);
    AdsClient& ads = engine->systems().Get<AdsSystem>().client();
    ads.SetServerUrl(server.VastUrl());
    engine->LoadSceneFileNow(fs::path(TIMBERHAUL_ASSET_DIR) / "scenes" / "mission1.json", 1);
    std::shared_ptr<BannerView> banner;
    if (withBanner) {
        banner = ads.CreateBannerView("bench", AdSize::Banner(), AdPosition::Bottom);
        banner->LoadAd({});
        for (int i = 0; i < 2000 && !banner->loaded(); ++i) {
            engine->Frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!banner->loaded()) {
            state.SkipWithError("the banner did not load");
            return;
        }
    }
    // The scene's own banner unit would start 5 s in; the benchmark keeps the comparison to one banner.
    engine->time().timeScale = 0;
    for (int i = 0; i < 5; ++i) engine->Frame(1.0f / 60);
    glFinish();
    for (auto _ : state) {
        if (widgetsOnly)
            widgets.Render(*engine->scene());
        else
            engine->Frame(1.0f / 60);
        glFinish();
    }
    state.counters["widgetDrawCalls"] = widgets.drawCalls();
    state.counters["overlayItems"] = widgets.drawnOverlayItems();
    state.counters["sceneDrawCalls"] = renderer.stats().drawCalls;
    fs::remove_all(dir);
}
BENCHMARK(BM_BannerInMission)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"banner", "widgetsOnly"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();

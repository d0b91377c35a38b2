#pragma once
// What the drawing benchmarks share: one hidden GL window for the whole program (a context per benchmark
// would time the driver's start-up), and a game engine that draws into it.

#include <filesystem>
#include <memory>

#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Renderer.h"

namespace th::bench {

inline GlWindow& SharedWindow() {
    static std::unique_ptr<GlWindow> w = [] {
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        return std::make_unique<GlWindow>(o);
    }();
    return *w;
}

// The game's engine with a renderer installed and the input told the window's size; widgets, scenes and
// quality are the benchmark's own.
struct DrawingEngine {
    std::unique_ptr<Engine> engine;
    Renderer& renderer;

    static DrawingEngine Make(const std::filesystem::path& assetDir) {
        GlWindow& window = SharedWindow();
        EngineConfig c;
        c.assetDir = assetDir;
        c.echoLog = false;
        c.headless = false;
        auto engine = CreateGameEngine(c);
        auto r = std::make_unique<Renderer>(engine->log());
        Renderer& renderer = *r;
        engine->systems().Install(std::move(r));
        engine->input().SetScreenSize(window.DrawableSize());
        return DrawingEngine{std::move(engine), renderer};
    }
};

}  // namespace th::bench

#include <algorithm>
#include <chrono>
#include <iostream>

#include <SDL.h>

#include "app/Autopilot.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/ScenarioRunner.h"
#include "app/WindowInput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/net/BrowserLauncher.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/WidgetRenderer.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/DataFolderLock.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/InputField.h"
#include "engine/ui/OverlayLayer.h"

namespace th {

namespace {

// A frame never advances the game by more than this, so a stall (a dragged window, a breakpoint) does not
// throw the truck across the map.
constexpr float kMaxFrameSeconds = 0.1f;

class WindowedGame {
public:
    WindowedGame(const PlayOptions& options, GlWindow& window, Engine& engine)
        : options_(options), window_(window), engine_(engine), input_(engine) {}

    // Reads the window's events; false once the player closed the window.
    bool Pump() {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) return false;
            if (ev.type == SDL_WINDOWEVENT) {
                // Leaving the game (another window, minimised) saves the store now.
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    PrefStore::Of(engine_).Save();
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            }
            if (ev.type == SDL_APP_WILLENTERBACKGROUND) PrefStore::Of(engine_).Save();
            if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11 && ev.key.repeat == 0)
                engine_.SetFullScreen(!engine_.fullScreen());
            input_.Handle(ev);
        }
        UpdateSizes();
        input_.EndEvents();
        // The system's text entry (with its input methods) runs only while a text input is focused.
        bool typing = engine_.scene() && HasFocusedField();
        if (typing != SDL_IsTextInputActive()) typing ? SDL_StartTextInput() : SDL_StopTextInput();
        return true;
    }

    void UpdateSizes() {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_.window(), &ww, &wh);
        Vec2 drawable = window_.DrawableSize();
        input_.SetSizes(drawable, {float(ww), float(wh)});
        engine_.input().SetScreenSize(drawable);
    }

    // One frame of the game, drawn and shown.
    void Frame(float dt) {
        engine_.Frame(dt);
        window_.Swap();
    }

    // Draws the current state again without advancing the game and writes it to DIR/NAME.png.
    bool Screenshot(const std::string& name) {
        if (options_.screenshotDir.empty()) {
            engine_.log().Info("screenshot " + name + " skipped (no --screenshot directory)");
            return true;
        }
        if (!engine_.scene()) return false;
        UpdateSizes();
        if (auto* r = engine_.systems().Find<Renderer>()) r->Render(*engine_.scene());
        if (auto* w = engine_.systems().Find<WidgetRenderer>()) w->Render(*engine_.scene());
        FrameImage img = window_.ReadFrame();
        std::string error;
        auto file = options_.screenshotDir / (name + ".png");
        if (!GlWindow::WritePng(file, img, error)) {
            engine_.log().Error("screenshot: " + error);
            return false;
        }
        engine_.log().Info("screenshot written to " + file.string());
        window_.Swap();
        return true;
    }

    bool running = true;

private:
    bool HasFocusedField();

    const PlayOptions& options_;
    GlWindow& window_;
    Engine& engine_;
    WindowInput input_;
};

bool WindowedGame::HasFocusedField() {
    for (InputField* f : engine_.scene()->FindObjectsOfType<InputField>())
        if (f->isFocused()) return true;
    return false;
}

}  // namespace

int RunWindowedGame(const PlayOptions& options) {
    EngineConfig config;
    config.headless = false;
    config.assetDir = options.assetDir;
    // A scripted run (QA, screenshots) keeps its store in memory unless told where to keep it, as `sim`
    // does: its "prefs" steps must never land in the player's real save.
    std::unique_ptr<DataFolderLock> lock;  // held until the engine is gone
    if (options.script.empty() || !options.dataDir.empty()) {
        config.dataDir = ResolveDataDirectory(options.dataDir);
        // A folder named on the command line that is none stops the run; the default one only costs this
        // session its saving, which the log reports.
        if (!options.dataDir.empty())
            if (int status = CheckDataDirOption(config.dataDir); status != 0) return status;
        // A second copy of the game on the same folder stops before it opens a window.
        if (int status = LockDataFolder(config.dataDir, lock); status != 0) return status;
    }
    // Touches come as finger events; SDL's mouse copies of them would press every widget twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    WindowOptions wo;
    wo.fullscreen = options.fullscreen;
    wo.offscreen = options.offscreen;
    std::unique_ptr<GlWindow> window;
    try {
        window = std::make_unique<GlWindow>(wo);
    } catch (const std::exception& e) {
        std::cerr << "timberhaul: " << e.what() << "\n";
        return 1;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    int status = 0;
    {
        auto engine = CreateGameEngine(config, options.settingsFile);
        engine->SetFullScreen(options.fullscreen);
        engine->SetFullScreenHandler([&window](bool on) { window->SetFullscreen(on); });
        // Links open in the desktop's browser; a launch that fails is logged (SDL_OpenURL would not say).
        BrowserLauncher& browser =
            engine->systems().Install(std::make_unique<BrowserLauncher>(engine->log()));
        engine->SetUrlOpener([&browser](const std::string& url) { browser.Open(url); });
        std::unique_ptr<Renderer> renderer;
        try {
            renderer = std::make_unique<Renderer>(engine->log());
        } catch (const std::exception& e) {
            std::cerr << "timberhaul: " << e.what() << "\n";
            return 1;
        }
        const Renderer* rendererView = renderer.get();
        engine->systems().Install(std::move(renderer));
        auto widgets = std::make_unique<WidgetRenderer>(engine->log(), rendererView, window->window());
        widgets->SetOverlayLayer(engine->systems().Find<OverlayLayer>());
        engine->systems().Install(std::move(widgets));
        engine->systems().Install(std::make_unique<AudioSystem>(engine->log()));

        engine->log().Info("window: video driver " + window->driver());
        WindowedGame game(options, *window, *engine);
        game.UpdateSizes();
        ScenarioRunner runner(*engine, std::cout);
        InstallAutopilot(runner, *engine);
        runner.frame = [&](float dt) {
            if (!game.Pump()) game.running = false;
            game.Frame(dt);
        };
        runner.screenshot = [&](const std::string& name) { return game.Screenshot(name); };

        if (!options.script.empty()) {
            // A scenario in the window: it loads its own scenes and advances its own frames.
            status = runner.RunFile(options.script);
        } else {
            try {
                engine->LoadSceneNow(options.startScene);
            } catch (const std::exception& e) {
                std::cerr << "timberhaul: " << e.what() << "\n";
                return 2;
            }
            if (options.autopilot && runner.autopilot && !runner.autopilot("deliver", 600))
                engine->log().Warning("the autopilot did not deliver");
            using Clock = std::chrono::steady_clock;
            auto last = Clock::now();
            while (game.running && game.Pump()) {
                auto now = Clock::now();
                float dt =
                    std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, kMaxFrameSeconds);
                last = now;
                game.Frame(dt);
            }
        }
        // Closing the window saves the store before anything is torn down.
        PrefStore::Of(*engine).Save();
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return status;
}

}  // namespace th

#pragma once
// The engine: owns the clocks, the random source, the log, the input state, the type registry, the
// two registries of what plugs into it (engine systems, scene services) and the current scene, and runs
// frames in the order of docs/frame-order.md. The same engine runs in a window and headless; game code
// never knows which. What the engine is made of beyond core (the store, physics, widgets, drawing...) the
// app installs: see src/app/GameApp.cpp and docs/architecture.md.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneServiceRegistry.h"
#include "engine/core/SystemRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class SceneLibrary;

struct EngineConfig {
    bool headless = true;
    // Where the build table, scenes and templates live (the app finds it at run time).
    std::filesystem::path assetDir;
    // Where saves and settings live; read by the systems that keep them (the app installs the store and
    // the settings from here). Empty: nothing is read or written (tests).
    std::filesystem::path dataDir;
    uint64_t seed = 1;
    float fixedDeltaTime = 1.0f / 60.0f;
    // A frame never runs more fixed steps than this, so a long hitch cannot snowball.
    int maxFixedStepsPerFrame = 8;
    bool echoLog = true;
    // Graphics quality levels 0 to qualityLevels - 1. The settings panel offers 0 to 4; the sixth level
    // is for machines set up to run above what the panel offers.
    int qualityLevels = 6;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    TypeRegistry& types() { return types_; }
    const TypeRegistry& types() const { return types_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Log& log() { return *log_; }
    Input& input() { return input_; }
    SceneLibrary& library() { return *library_; }
    // Steps other threads hand to the main thread; run once a frame (see MainThreadQueue).
    MainThreadQueue& mainThread() { return mainThread_; }

    // ---- scenes ----
    // Requests scene `index` of the build table; it replaces the current one at the end of the frame.
    void LoadScene(int index);
    // Loads at once (start-up, scripts). Throws DataError when the scene cannot be loaded; the current
    // scene is then left as it was.
    void LoadSceneNow(int index);
    // Loads a scene file that is not in the build table (test scenes) under the given index.
    void LoadSceneFileNow(const std::filesystem::path& file, int index);
    Scene* scene() const { return scene_.get(); }
    int currentSceneIndex() const { return scene_ ? scene_->index() : -1; }
    std::optional<int> pendingSceneLoad() const { return pendingLoad_; }

    // ---- frames ----
    // Runs one frame of `dt` unscaled seconds.
    void Frame(float dt);

    // ---- platform ----
    // Hands a web address to the device's browser; one that breaks the address rule (WebAddress.h) is
    // refused with an error line. Headless runs log it instead of opening it.
    void OpenURL(const std::string& url);
    void SetUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    // The display's full-screen mode. Headless runs only remember it; a window hands it to its handler.
    bool fullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on);
    void SetFullScreenHandler(std::function<void(bool)> handler) { fullScreenHandler_ = std::move(handler); }

    int qualityLevel() const { return quality_; }
    // Out-of-range levels are clamped. Setting the current level again does nothing at all.
    void SetQualityLevel(int level);
    int qualityLevelCount() const { return config_.qualityLevels; }
    // How many times the level actually changed (tests, benchmarks).
    int qualityChanges() const { return qualityChanges_; }
    void AddQualityListener(std::function<void(int)> listener) {
        qualityListeners_.push_back(std::move(listener));
    }

    // ---- what plugs in ----
    // What lives as long as the engine (SystemRegistry.h).
    SystemRegistry& systems() { return systems_; }
    const SystemRegistry& systems() const { return systems_; }
    // What every scene gets its own instance of (SceneServiceRegistry.h).
    SceneServiceRegistry& sceneServices() { return sceneServices_; }
    const SceneServiceRegistry& sceneServices() const { return sceneServices_; }

private:
    void UnloadScene();

    EngineConfig config_;
    std::unique_ptr<Log> log_;
    TypeRegistry types_;
    Time time_;
    Random random_;
    Input input_;
    MainThreadQueue mainThread_;
    std::unique_ptr<SceneLibrary> library_;
    // Declared before the scene so that scenes end before the services' registry and the systems go.
    SystemRegistry systems_;
    SceneServiceRegistry sceneServices_;
    std::unique_ptr<Scene> scene_;
    std::optional<int> pendingLoad_;
    double fixedAccumulator_ = 0;
    int quality_ = 0;
    int qualityChanges_ = 0;
    std::vector<std::function<void(int)>> qualityListeners_;
    std::function<void(const std::string&)> urlOpener_;
    std::vector<std::string> openedUrls_;
    bool fullScreen_ = false;
    std::function<void(bool)> fullScreenHandler_;
};

}  // namespace th

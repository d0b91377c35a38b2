#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/SceneLibrary.h"
#include "engine/core/WebAddress.h"

namespace th {

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    log_ = std::make_unique<Log>(config_.echoLog);
    random_.SetLog(log_.get());
    time_.fixedDeltaTime = config_.fixedDeltaTime;
    library_ = std::make_unique<SceneLibrary>(*this, config_.assetDir);
}

Engine::~Engine() {
    UnloadScene();
    systems_.ForEach([](EngineSystem& s) { s.OnQuit(); });
    systems_.Clear();
}

void Engine::UnloadScene() {
    if (!scene_) return;
    systems_.ForEach([this](EngineSystem& s) { s.OnSceneUnloading(*scene_); });
    scene_->Unload();
    scene_.reset();
}

void Engine::LoadScene(int index) {
    pendingLoad_ = index;
}

void Engine::LoadSceneNow(int index) {
    LoadSceneFileNow(library_->SceneFile(index), index);
}

void Engine::LoadSceneFileNow(const std::filesystem::path& file, int index) {
    // The new scene is built beside the current one and stays asleep until it replaces it: a broken
    // file throws here, the half-built scene is dropped without a single callback, and the game stays
    // where it was. Building it is also what validates it, so the file is read and built only once.
    auto next = std::make_unique<Scene>(*this, index, file.stem().string());
    std::vector<Entity*> created = library_->BuildInto(*next, file);
    UnloadScene();
    pendingLoad_.reset();
    scene_ = std::move(next);
    scene_->Activate(created);
    systems_.ForEach([this](EngineSystem& s) { s.OnSceneLoaded(*scene_); });
}

void Engine::Frame(float dt) {
    if (dt < 0) dt = 0;
    input_.BeginFrame();
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = time_.paused ? 0.0f : dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    ++time_.frameCount;
    if (scene_) systems_.ForEach([this](EngineSystem& s) { s.BeginFrame(*scene_); });
    if (int failed = mainThread_.RunPending())
        log_->Error(std::to_string(failed) + " step(s) handed to the main thread failed and were dropped");
    if (!scene_) {
        input_.EndFrame();
        return;
    }
    Scene& scene = *scene_;

    // Components that became active since the last frame start before their first fixed step.
    scene.RunStarts();
    float frameDelta = time_.deltaTime;
    fixedAccumulator_ += time_.deltaTime;
    const double step = time_.fixedDeltaTime;
    int steps = 0;
    while (fixedAccumulator_ + 1e-7 >= step && steps < config_.maxFixedStepsPerFrame) {
        fixedAccumulator_ -= step;
        ++steps;
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        scene.RunFixedUpdate();
        scene.ServicesFixedStep(time_.fixedDeltaTime);
        time_.fixedTime += step;
    }
    if (steps == config_.maxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, step);
    time_.fixedStepFraction = static_cast<float>(std::clamp(fixedAccumulator_ / step, 0.0, 1.0));
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;

    scene.ServicesBeginFrame();
    scene.RunStarts();
    scene.RunUpdate();
    scene.scheduler().ResumeRoutines();
    scene.scheduler().RunDueInvokes();
    scene.RunLateUpdate();
    scene.ServicesEndFrame();
    systems_.ForEach([&scene](EngineSystem& s) { s.Render(scene); });
    scene.ProcessDestroys();
    input_.EndFrame();

    if (pendingLoad_) {
        int index = *pendingLoad_;
        pendingLoad_.reset();
        try {
            LoadSceneNow(index);
        } catch (const DataError& e) {
            log_->Error(std::string("scene ") + std::to_string(index) + " cannot be loaded: " + e.what());
        }
    }
}

void Engine::OpenURL(const std::string& url) {
    // Only web addresses: a scene or setting must not be able to launch a local program or file. The
    // refusal does not repeat the address, which may carry a password.
    if (std::string problem = WebAddressProblem(url); !problem.empty()) {
        log_->Error("OpenURL refused: " + problem);
        return;
    }
    openedUrls_.push_back(url);
    if (!config_.headless && urlOpener_) {
        urlOpener_(url);
    } else {
        log_->Info("OpenURL " + url);
    }
}

void Engine::SetFullScreen(bool on) {
    if (on == fullScreen_) return;
    fullScreen_ = on;
    if (fullScreenHandler_) fullScreenHandler_(on);
}

void Engine::SetQualityLevel(int level) {
    level = std::clamp(level, 0, config_.qualityLevels - 1);
    if (level == quality_) return;
    quality_ = level;
    ++qualityChanges_;
    for (auto& l : qualityListeners_) l(level);
}

}  // namespace th

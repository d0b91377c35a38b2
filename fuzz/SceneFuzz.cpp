// Scene files as the game reads them: the input is a scene file that may place the shipped templates.
// It goes through the validator first, as `timberhaul check` runs it (every entity and field, then the
// scene rules). One that passes is then loaded for real, built beside the current scene, swapped in and
// woken, and runs a few frames: values that are valid by type but not by content (a terrain with two
// billion hills) show up there.

#include <memory>

#include "FuzzSupport.h"
#include "app/GameApp.h"
#include "engine/core/SceneLibrary.h"

namespace {

std::unique_ptr<th::Engine> MakeEngine() {
    th::EngineConfig config;
    config.echoLog = false;
    config.assetDir = th::fuzz::ShippedAssets();
    return th::CreateGameEngine(config);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<th::Engine> engine = MakeEngine();
    std::filesystem::path file = th::fuzz::WriteScratchFile("scene.json", data, size);
    try {
        engine->library().CheckSceneRules(file);
    } catch (const th::DataError& e) {
        th::fuzz::Refused(e.what());
        return 0;
    }
    engine->types().ResetAllStatics();
    try {
        engine->LoadSceneFileNow(file, 1);
    } catch (const th::DataError& e) {
        th::fuzz::Refused(e.what());
        return 0;
    }
    for (int i = 0; i < 3; ++i) engine->Frame(1.0f / 60.0f);
    engine->log().TakeCaptured();
    return 0;
}

// Template files as the game reads them: the input is templates/Fuzz.json in a copy of the shipped
// asset folder, so it may place the shipped truck templates (and they it). It is validated as `check`
// validates a template, then as a scene that places it; one that passes is copied into a live scene,
// woken, and runs a few frames.

#include <memory>

#include "FuzzSupport.h"
#include "app/GameApp.h"
#include "engine/core/SceneLibrary.h"

namespace {

struct Harness {
    std::filesystem::path assets = th::fuzz::ScratchDir() / "assets";
    std::filesystem::path placingScene;
    std::filesystem::path emptyScene;
    std::unique_ptr<th::Engine> engine;

    Harness() {
        std::filesystem::create_directories(assets / "templates");
        std::filesystem::copy(th::fuzz::ShippedAssets() / "templates", assets / "templates",
                              std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(th::fuzz::ShippedAssets() / "build.json", assets / "build.json");
        std::filesystem::create_directory_symlink(th::fuzz::ShippedAssets() / "scenes", assets / "scenes");
        std::filesystem::create_directory_symlink(th::fuzz::ShippedAssets() / "terrain", assets / "terrain");
        const char placing[] = R"({"entities": [{"template": "Fuzz"}]})";
        placingScene = th::fuzz::WriteScratchFile("placing.json", reinterpret_cast<const uint8_t*>(placing),
                                                  sizeof placing - 1);
        const char empty[] = R"({"entities": []})";
        emptyScene = th::fuzz::WriteScratchFile("empty.json", reinterpret_cast<const uint8_t*>(empty),
                                                sizeof empty - 1);
        th::EngineConfig config;
        config.echoLog = false;
        config.assetDir = assets;
        engine = th::CreateGameEngine(config);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    th::fuzz::WriteScratchFile("assets/templates/Fuzz.json", data, size);
    // A library of its own for each input: the engine's keeps the verdicts of templates it has seen.
    th::SceneLibrary library(*h.engine, h.assets);
    try {
        library.ValidateTemplate("Fuzz");
        library.CheckSceneRules(h.placingScene);
    } catch (const th::DataError& e) {
        th::fuzz::Refused(e.what());
        return 0;
    }
    h.engine->types().ResetAllStatics();
    h.engine->LoadSceneFileNow(h.emptyScene, 1);
    library.Instantiate(*h.engine->scene(), th::TemplateRef{"Fuzz"}, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) h.engine->Frame(1.0f / 60.0f);
    h.engine->log().TakeCaptured();
    return 0;
}

// Scenario scripts as `timberhaul sim` runs them: the input is the script file, run headless against the
// shipped scenes on a fresh engine with an empty store in memory, the autopilot installed. A script may
// ask for hours of game time; the harness stops one after kFrameBudget frames (the runner reports that
// as the step's error, like any other), so the fuzzer spends its time on what the steps do.
//
// Besides crashes, a finding is a script error worded by a library instead of the runner ("stoul",
// "[json.exception..."): every error names the step and says what was expected.

#include <memory>
#include <sstream>
#include <stdexcept>

#include "FuzzSupport.h"
#include "app/Autopilot.h"
#include "app/GameApp.h"
#include "app/ScenarioRunner.h"

namespace {

constexpr int kFrameBudget = 600;

struct OutOfFrames : std::runtime_error {
    OutOfFrames() : std::runtime_error("the fuzz harness's frame budget is spent") {}
};

// An error in a library's own words rather than the runner's: what follows "step N (kind): " (or the
// file's place) begins as a standard or JSON library exception's text does. Quoted script text comes
// later in a message, so the words of a script that happens to hold "stoul" are not taken for one.
bool LibraryWording(const std::string& error) {
    size_t at = error.find("): ");
    std::string rest = at == std::string::npos ? error : error.substr(at + 3);
    for (const char* word : {"[json.exception", "type must be", "stoul", "stoi", "stol", "stod", "stof",
                             "vector::", "basic_string", "map::at", "std::", "bad_"})
        if (rest.rfind(word, 0) == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::filesystem::path file = th::fuzz::WriteScratchFile("script.json", data, size);
    th::EngineConfig config;
    config.echoLog = false;
    config.assetDir = th::fuzz::ShippedAssets();
    auto engine = th::CreateGameEngine(config);
    engine->types().ResetAllStatics();
    std::ostringstream out;
    th::ScenarioRunner runner(*engine, out);
    th::InstallAutopilot(runner, *engine);
    int frames = 0;
    runner.frame = [&](float dt) {
        if (++frames > kFrameBudget) throw OutOfFrames();
        engine->Frame(dt);
    };
    int status = runner.RunFile(file);
    if (status == 2) th::fuzz::Refused(runner.lastError());
    if (status == 2 && LibraryWording(runner.lastError()))
        th::fuzz::Broken("script", "a script error in a library's words: " + runner.lastError());
    return 0;
}

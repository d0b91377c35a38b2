// Every scenario script shown in the README runs, headless on the real game, and passes: an example that
// no longer matches the game fails here instead of misleading the reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/GameApp.h"
#include "app/ScenarioRunner.h"

namespace th::test {
namespace {

struct Example {
    int line = 0;  // where the block starts in the README, for the failure message
    std::string text;
};

// The README's code blocks (indented by four spaces, or fenced) that hold a scenario script: a JSON
// object with "steps".
std::vector<Example> ScriptsIn(const std::filesystem::path& readme) {
    std::ifstream in(readme);
    std::vector<Example> blocks;
    Example current;
    bool fenced = false, indented = false;
    int number = 0;
    auto close = [&] {
        if (!current.text.empty()) blocks.push_back(current);
        current = Example{};
        indented = false;
    };
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            if (fenced) close();
            fenced = !fenced;
            current.line = number + 1;
            continue;
        }
        if (fenced) {
            current.text += line + "\n";
        } else if (line.rfind("    ", 0) == 0) {
            if (!indented) current.line = number;
            indented = true;
            current.text += line.substr(4) + "\n";
        } else if (indented && !line.empty()) {
            close();
        }
    }
    close();
    std::vector<Example> scripts;
    for (const Example& b : blocks) {
        Json j = Json::parse(b.text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
        if (j.is_object() && j.contains("steps")) scripts.push_back(b);
    }
    return scripts;
}

TEST(ReadmeExamplesTest, EveryScriptInTheReadmeRunsAndPasses) {
    const auto readme = std::filesystem::path(TIMBERHAUL_TEST_ROOT).parent_path() / "README.md";
    const std::vector<Example> scripts = ScriptsIn(readme);
    // The README shows a delivery with its payout, a sign-up that settles, and a walk from the menu to a
    // delivered mission.
    ASSERT_GE(scripts.size(), 3u) << "no scenario scripts found in " << readme;
    for (const Example& example : scripts) {
        SCOPED_TRACE("README.md line " + std::to_string(example.line));
        EngineConfig config;
        config.assetDir = TIMBERHAUL_ASSET_DIR;
        config.echoLog = false;
        auto engine = CreateGameEngine(config);
        engine->types().ResetAllStatics();
        std::ostringstream out;
        ScenarioRunner runner(*engine, out);
        InstallAutopilot(runner, *engine);
        EXPECT_EQ(runner.Run(Json::parse(example.text, nullptr, true, true)), 0) << runner.lastError();
    }
}

}  // namespace
}  // namespace th::test

// The scene rules `check` reports on valid scene files: component types that must be single in a scene,
// and the tags the game looks entities up by, which the scene or every truck it may place must carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"

namespace th::test {
namespace {

struct RuleCase {
    int scene;                          // in tests/game/run/data/rules/build.json
    std::vector<std::string> problems;  // each found in one message, in this order
};

std::unique_ptr<Engine> RulesEngine(const std::filesystem::path& assets) {
    EngineConfig c;
    c.assetDir = assets;
    c.echoLog = false;
    return CreateGameEngine(c);
}

TEST(SceneRulesTest, CheckReportsDoubledSingleTypesAndMissingTags) {
    auto engine = RulesEngine(std::string(TIMBERHAUL_TEST_ROOT) + "/game/run/data/rules");
    SceneLibrary& library = engine->library();
    const RuleCase cases[] = {
        // Every looked-up tag is there: the truck tags on both templates MapManager may place (one of them
        // a copy of the other inside a template), the level's own tag, the ground.
        {0, {}},
        {1, {"CanvasControl must be single in a scene, but 2 entities have one: 'HUD', 'Overlay/HUD'"}},
        {2, {"CanvasControl (on 'HUD') looks up an entity tagged \"MapManager\""}},
        // The second truck has no trailer: a mission with it would have nothing tagged "Vagon" or "park".
        {3,
         {"CanvasControl (on 'HUD') looks up an entity tagged \"Vagon\"",
          "Finish (on 'Zone') looks up an entity tagged \"park\""}},
        {4,
         {"CanvasControl (on 'HUD') looks up an entity tagged \"Vehicle\"",
          "CanvasControl (on 'HUD') looks up an entity tagged \"Vagon\"",
          "waterGameOver (on 'Water') looks up an entity tagged \"Truck\""}},
    };
    std::vector<std::string> everything;
    for (const RuleCase& c : cases) {
        const auto file = library.SceneFile(c.scene);
        SCOPED_TRACE(file.filename().string());
        ASSERT_NO_THROW(library.CheckSceneFile(file)) << "the rules apply to files that load";
        const std::vector<std::string> found = library.CheckSceneRules(file);
        ASSERT_EQ(found.size(), c.problems.size()) << testing::PrintToString(found);
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].rfind(file.string() + ": ", 0), 0u) << found[i];
            EXPECT_NE(found[i].find(c.problems[i]), std::string::npos) << found[i];
        }
        everything.insert(everything.end(), found.begin(), found.end());
    }
    // `check` reports the same, after the file checks.
    EXPECT_EQ(library.CheckAll(), everything);
    // A scene that breaks the rules still loads and runs: they are the designer's warnings.
    engine->LoadSceneNow(1);
    engine->Frame(1.0f / 60.0f);
}

TEST(SceneRulesTest, TheShippedScenesKeepTheRules) {
    auto engine = RulesEngine(TIMBERHAUL_ASSET_DIR);
    for (int i = 0; i < engine->library().SceneCount(); ++i)
        EXPECT_EQ(engine->library().CheckSceneRules(engine->library().SceneFile(i)),
                  std::vector<std::string>{})
            << i;
}

}  // namespace
}  // namespace th::test

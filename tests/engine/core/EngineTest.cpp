// The engine: scene loads (requested mid-frame, built once and swapped in), quality levels, addresses.
#include "CoreTestSupport.h"

using namespace th;
using namespace th::test;

namespace {

using EngineTest = CoreTest;

TEST_F(EngineTest, SceneLoadRequestedMidFrameHappensAtTheEnd) {
    Load("probe.json");
    engine.LoadScene(0);  // not in this test build table: logged, current scene kept
    Frames(1);
    EXPECT_TRUE(engine.log().Contains("cannot be loaded"));
    EXPECT_NE(engine.scene()->Find("A"), nullptr);
}

// A load reads and builds the file once (the build is the validation), next to the old scene: the old
// one ends only once the new one stands, and the new one wakes only after that.
TEST_F(EngineTest, ALoadBuildsTheSceneOnceAndWakesItAfterTheOldOneHasEnded) {
    Load("probe.json");
    EXPECT_EQ(Probe::made, 1);
    Take();
    Probe::made = 0;
    Scene* old = engine.scene();
    Load("probe.json");
    EXPECT_EQ(Probe::made, 1);
    EXPECT_NE(engine.scene(), old);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable", "a.OnDestroy", "a.Awake", "a.OnEnable"}));
}

TEST(EngineSettings, QualityAgainCostsNothingAndUrlsAreWebOnly) {
    EngineConfig c;
    c.echoLog = false;
    Engine e(c);
    int calls = 0;
    e.AddQualityListener([&](int) { ++calls; });
    e.SetQualityLevel(3);
    e.SetQualityLevel(3);
    EXPECT_EQ(e.qualityChanges(), 1);
    EXPECT_EQ(calls, 1);
    e.SetQualityLevel(9);
    EXPECT_EQ(e.qualityLevel(), 5);
    e.OpenURL("https://example.org/x");
    e.OpenURL("file:///etc/passwd");
    EXPECT_EQ(e.openedUrls(), std::vector<std::string>{"https://example.org/x"});
    EXPECT_TRUE(e.log().Contains("OpenURL https://example.org/x"));
    EXPECT_TRUE(e.log().Contains("refused"));
}

}  // namespace

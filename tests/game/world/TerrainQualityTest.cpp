// The terrain's drawing settings from the quality level (every row, and levels without one), the switch to
// instanced drawing, and the forced grass distance that wins over the quality level.

#include "WorldFixture.h"
#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "game/world/ForceGrassDistanceInEditor.h"
#include "game/world/TerrainQualitySettings.h"

namespace th::test {
namespace {

// A snapshot of the eight settings. The tables below fill it by position, so a change in field
// order has to be made in them and in Read too.
struct Settings {
    float treeDistance, billboardDistance, crossFade;
    int32_t fullTrees;
    float detailDistance, pixelError;
    int32_t maximumLod;
    float basemapDistance;
};

// The values are matched to the fields by position alone; two floats exchanged here would still
// compile and compare the wrong settings.
Settings Read(const Terrain& t) {
    return {t.treeDistance,         t.treeBillboardDistance, t.treeCrossFadeLength, t.treeMaximumFullLODCount,
            t.detailObjectDistance, t.heightmapPixelError,   t.heightmapMaximumLOD, t.basemapDistance};
}

// Comparing field by field makes a failure name the setting that differs. Exact equality is fine
// because whole numbers of this size have exact float values.
void ExpectSame(const Settings& a, const Settings& b) {
    EXPECT_EQ(a.treeDistance, b.treeDistance);
    EXPECT_EQ(a.billboardDistance, b.billboardDistance);
    EXPECT_EQ(a.crossFade, b.crossFade);
    EXPECT_EQ(a.fullTrees, b.fullTrees);
    EXPECT_EQ(a.detailDistance, b.detailDistance);
    EXPECT_EQ(a.pixelError, b.pixelError);
    EXPECT_EQ(a.maximumLod, b.maximumLod);
    EXPECT_EQ(a.basemapDistance, b.basemapDistance);
}

class TerrainQualityTest : public WorldTest {
protected:
    // An engine with more levels than the game's six, so that levels without a row can be tried.
    void UseLevels(int levels) {
        // The asset folder is copied out before the old engine is replaced. Scenes and references
        // obtained from the old engine must not be used afterwards, so tests load their scene
        // after this call.
        EngineConfig c;
        c.assetDir = engine->config().assetDir;
        c.echoLog = false;
        c.qualityLevels = levels;
        engine = CreateGameEngine(c);
    }
};

TEST_F(TerrainQualityTest, EachLevelGivesTheTerrainItsRowWhenTheSceneStarts) {
    // The index is the quality level. Level 2, for example, draws trees to 650 and details to 60,
    // with a pixel error of 8.
    const Settings rows[] = {
        {250, 30, 5, 5, 30, 20, 1, 100},      {500, 50, 10, 10, 40, 10, 1, 250},
        {650, 75, 25, 20, 60, 8, 0, 500},     {800, 100, 40, 30, 75, 5, 0, 800},
        {1000, 150, 50, 50, 100, 5, 0, 1000}, {2000, 250, 50, 100, 200, 5, 0, 1000},
    };
    EXPECT_EQ(engine->qualityLevelCount(), 6);
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        // The level has to be set before the scene starts, since the terrain is given its row at
        // that moment.
        engine->SetQualityLevel(level);
        LoadFile("quality.json");
        Frames(1);
        ExpectSame(Read(TerrainOf()), rows[level]);
        EXPECT_TRUE(Logged("updating terrain quality"));
        // Emptying the log keeps this round's line from satisfying the check of the next round.
        engine->log().TakeCaptured();
    }
}

TEST_F(TerrainQualityTest, ALevelWithoutARowOnlyWritesTheLogLine) {
    UseLevels(8);
    // These values come from quality.json. Each differs from every row's value for the same
    // setting, so even a single field written by mistake would show.
    const Settings asLoaded{1, 2, 3, 4, 5, 6, 2, 8};
    for (int level : {6, 7}) {
        SCOPED_TRACE(level);
        engine->SetQualityLevel(level);
        LoadFile("quality.json");
        Frames(1);
        ExpectSame(Read(TerrainOf()), asLoaded);
        EXPECT_EQ(CountLogged("updating terrain quality", LogLevel::Info), 1);
        engine->log().TakeCaptured();
    }
}

TEST_F(TerrainQualityTest, ReapplyingFollowsALevelChangedSinceTheStart) {
    engine->SetQualityLevel(4);
    LoadFile("quality.json");
    Frames(1);
    // Changing the level alone leaves level 4's distance of 1000 in place; UpdateQuality then
    // brings in row 0 with 250 and 20.
    engine->SetQualityLevel(0);
    Frames(1);
    EXPECT_EQ(TerrainOf().treeDistance, 1000) << "only at the start unless called again";
    scene().FindObjectOfType<TerrainQualitySettings>()->UpdateQuality();
    EXPECT_EQ(TerrainOf().treeDistance, 250);
    EXPECT_EQ(TerrainOf().heightmapPixelError, 20);
}

TEST_F(TerrainQualityTest, TerrainDrawSwitchesItsTerrainToInstancedDrawingAtTheStart) {
    LoadFile("quality.json");
    // Nothing has started before the first frame, so the flag still has its loaded value.
    EXPECT_FALSE(TerrainOf().drawInstanced);
    Frames(1);
    EXPECT_TRUE(TerrainOf().drawInstanced);
}

TEST_F(TerrainQualityTest, TheForcedGrassDistanceHoldsEveryFrameOverTheQualityLevel) {
    engine->SetQualityLevel(0);  // detail distance 30
    LoadFile("grass.json");
    Frames(1);
    EXPECT_EQ(TerrainOf().detailObjectDistance, 42);
    EXPECT_EQ(TerrainOf().treeDistance, 250) << "the rest of the row stays";
    // Two writes compete with the forced distance: 5 by hand, then 30 from row 0. The next frame
    // must bring back 42 over both.
    TerrainOf().detailObjectDistance = 5;
    scene().FindObjectOfType<TerrainQualitySettings>()->UpdateQuality();
    Frames(1);
    EXPECT_EQ(TerrainOf().detailObjectDistance, 42);

    // On an entity without a terrain: an error naming it, and the component switches itself off.
    auto& off = On<ForceGrassDistanceInEditor>("NotATerrain");
    EXPECT_FALSE(off.enabled());
    EXPECT_EQ(Errors("'NotATerrain' is not a terrain; switching the forced detail distance off"), 1);
    // Once switched off, the component must not report again, so the count stays at one over
    // further frames.
    Frames(3);
    EXPECT_EQ(Errors("is not a terrain"), 1);
}

}  // namespace
}  // namespace th::test

// Random placement on a real terrain with real ray casts: the spread without a map, a map's weights
// (the grey value of its texels), a single white texel, the far edge read through the map's addressing,
// objects standing on the terrain, the bound on attempts, and maps loaded from PNG files.

#include <array>
#include <cmath>
#include <memory>

#include "WorldFixture.h"
#include "engine/core/Engine.h"
#include "engine/render/Texture2D.h"
#include "game/world/SpawnInArea.h"

namespace th::test {
namespace {

using Texel = std::array<uint8_t, 3>;

// A map from texels given row by row from the top of the picture, as a PNG stores them.
std::shared_ptr<Texture2D> Map(int w, int h, const std::vector<Texel>& topDown) {
    std::vector<uint8_t> rgba;
    for (const Texel& t : topDown) rgba.insert(rgba.end(), {t[0], t[1], t[2], 255});
    return std::make_shared<Texture2D>(w, h, std::move(rgba));
}

class SpawnInAreaTest : public WorldTest {
protected:
    void SetUp() override { LoadFile("placement.json"); }
    SpawnInArea& Spawner() { return On<SpawnInArea>("Spawner"); }
    Entity& Crate() { return At("Crate"); }
    // Places the crate `n` times and returns where it went.
    std::vector<Vec3> Place(int n) {
        std::vector<Vec3> out;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(Spawner().RandomPositionOnTerrain(Crate()));
            out.push_back(Crate().transform().position());
        }
        return out;
    }
};

TEST(SpawnInAreaTexels, PositionsRoundToTheNearestTexelWithHalvesToEven) {
    struct Case {
        float position, size;
        int texels, expected;
    };
    const Case cases[] = {
        {0, 100, 8, 0},      {6.25f, 100, 8, 0},                    // 0.5 -> 0
        {18.75f, 100, 8, 2},                                        // 1.5 -> 2
        {31.25f, 100, 8, 2},                                        // 2.5 -> 2
        {43.75f, 100, 8, 4},                                        // 3.5 -> 4
        {30, 100, 8, 2},     {33, 100, 8, 3},    {100, 100, 8, 8},  // the far edge gives the width itself
        {99.9f, 100, 8, 8},  {50, 100, 1, 0},    {75, 100, 2, 2},   // 1.5 -> 2 of a 2-texel map
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpawnInArea::TexelCoordinate(c.position, c.size, c.texels), c.expected)
            << c.position << " of " << c.size << " over " << c.texels;
}

TEST_F(SpawnInAreaTest, WithoutAMapEverySpotOfTheTerrainIsEquallyLikely) {
    const int n = 4000;
    int quadrant[4] = {};
    for (const Vec3& p : Place(n)) {
        ASSERT_GE(p.x, 0);
        ASSERT_LE(p.x, 100);
        ASSERT_GE(p.z, 0);
        ASSERT_LE(p.z, 100);
        EXPECT_NEAR(p.y, 6, 1e-3f) << "AboveGround over the 5 m high ground";
        ++quadrant[(p.x < 50 ? 0 : 1) + (p.z < 50 ? 0 : 2)];
    }
    for (int q : quadrant) EXPECT_NEAR(double(q) / n, 0.25, 0.03);
}

TEST_F(SpawnInAreaTest, EachPlacementTurnsThePlacersOwnEntityByAWholeNumberOfDegrees) {
    auto heading = [&] {
        Vec3 f = At("Spawner").transform().forward();
        return std::atan2(f.x, f.z) * kRad2Deg;
    };
    engine->random().Force({123});
    Place(1);
    EXPECT_NEAR(heading(), 123, 1e-3f);
    engine->random().Force({300});
    Place(1);
    EXPECT_NEAR(heading(), 63, 1e-3f) << "123 + 300 degrees";
    EXPECT_EQ(engine->random().ForcedPending(), 0u);
}

TEST_F(SpawnInAreaTest, AMapWeighsSpotsByTheGreyValueOfTheirTexel) {
    // Columns 0..3: black, red, green, blue. Spots round to columns 0 to 4; column 4 (the last eighth of
    // the terrain) reads the blue edge texel through clamping, so blue covers 3/8, red and green 1/4 each.
    Spawner().SpawnMap.Set(Map(4, 1, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
    const double red = 0.25 * 0.299, green = 0.25 * 0.587, blue = 0.375 * 0.114, all = red + green + blue;
    const int n = 6000;
    int counts[3] = {};
    for (const Vec3& p : Place(n)) {
        int column = SpawnInArea::TexelCoordinate(p.x, 100, 4);
        ASSERT_NE(column, 0) << "black forbids";
        ++counts[std::min(column, 3) - 1];
    }
    EXPECT_NEAR(counts[0] / double(n), red / all, 0.025);
    EXPECT_NEAR(counts[1] / double(n), green / all, 0.025);
    EXPECT_NEAR(counts[2] / double(n), blue / all, 0.025);
}

TEST_F(SpawnInAreaTest, ABlackMapWithOneWhiteTexelPlacesEverythingOnThatTexelsSpot) {
    // Loaded from the asset folder: 8 × 8, white at column 5, row 2 from the bottom.
    Spawner().SpawnMap = TextureRef("maps/one_white.png");
    for (const Vec3& p : Place(300)) {
        EXPECT_EQ(SpawnInArea::TexelCoordinate(p.x, 100, 8), 5);
        EXPECT_EQ(SpawnInArea::TexelCoordinate(p.z, 100, 8), 2);
        EXPECT_GE(p.x, 56.25f);
        EXPECT_LE(p.x, 68.75f);
        EXPECT_GE(p.z, 18.75f);
        EXPECT_LE(p.z, 31.25f);
    }
}

TEST_F(SpawnInAreaTest, AtTheFarEdgeTheMapsAddressingDecidesWhichTexelIsRead) {
    // 2 × 2, white only at the top right. Spots beyond 75 % of a side round to texel 2, outside the map.
    struct Case {
        Texture2D::WrapMode mode;
        bool farStripUsed;  // clamp reads the white edge texel there, repeat the black first one
    };
    for (Case c : {Case{Texture2D::WrapMode::Clamp, true}, Case{Texture2D::WrapMode::Repeat, false}}) {
        SCOPED_TRACE(c.farStripUsed ? "clamp" : "repeat");
        auto map = Map(2, 2, {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}});
        map->wrapMode = c.mode;
        Spawner().SpawnMap.Set(map);
        int far = 0;
        for (const Vec3& p : Place(400)) {
            EXPECT_GT(p.x, 25);
            EXPECT_GT(p.z, 25);
            far += p.x > 75 || p.z > 75;
        }
        if (c.farStripUsed)
            EXPECT_GT(far, 100);
        else
            EXPECT_EQ(far, 0);
    }
}

TEST_F(SpawnInAreaTest, TerrainOnlyRejectsHitsOnARockAndWithoutItThePlaceIsOnTheRock) {
    At("Rock").SetActive(true);  // x from 50 to 100, its top at 9
    struct Case {
        bool terrainOnly;
        bool onRock;
    };
    for (Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.terrainOnly ? "terrain only" : "anything");
        Spawner().TerrainOnly = c.terrainOnly;
        int onRock = 0;
        for (const Vec3& p : Place(200)) {
            if (p.x > 50) {
                EXPECT_NEAR(p.y, 10, 1e-3f);
                ++onRock;
            } else {
                EXPECT_NEAR(p.y, 6, 1e-3f);
            }
        }
        if (c.onRock)
            EXPECT_GT(onRock, 50);
        else
            EXPECT_EQ(onRock, 0);
    }
}

TEST_F(SpawnInAreaTest, AfterTheLastAttemptTheEntityStaysAndAWarningNamesTheCause) {
    struct Case {
        const char* what;
        std::function<void(Scene&, SpawnInArea&)> set;
        const char* cause;
    };
    const Case cases[] = {
        {"a black map",
         [](Scene&, SpawnInArea& s) {
             s.SpawnMap.Set(Map(1, 1, {{0, 0, 0}}));
         },
         "refused every spot"},
        {"no entity named Terrain", [](Scene& s, SpawnInArea&) { s.Find("Terrain")->SetName("Ground"); },
         "nothing named \"Terrain\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadFile("placement.json");
        c.set(scene(), Spawner());
        EXPECT_FALSE(Spawner().RandomPositionOnTerrain(Crate()));
        EXPECT_EQ(Crate().transform().position(), Vec3(-10, -10, -10));
        EXPECT_EQ(Warnings(c.cause), 1);
        EXPECT_EQ(Warnings("after 10000 attempts"), 1);
        engine->log().TakeCaptured();
    }
}

TEST_F(SpawnInAreaTest, ABrokenMapFileIsReportedOnceAndPlacementGoesOnWithoutIt) {
    Spawner().SpawnMap = TextureRef("maps/broken.png");
    Place(20);
    EXPECT_EQ(Errors("maps/broken.png"), 1);
    Spawner().SpawnMap = TextureRef("maps/missing.png");
    Place(5);
    EXPECT_EQ(Errors("maps/missing.png"), 1);
}

TEST_F(SpawnInAreaTest, SceneEventsPlaceAnEntityByPathOrTheOwnEntity) {
    const OperationInfo* byPath = Spawner().type().FindOperation("RandomPositionOnTerrain", ArgKind::String);
    ASSERT_NE(byPath, nullptr);
    byPath->call(Spawner(), Json("Crate"));
    EXPECT_NEAR(Crate().transform().position().y, 6, 1e-3f);
    Spawner().type().FindOperation("RandomPositionOnTerrain", ArgKind::None)->call(Spawner(), Json());
    EXPECT_NEAR(At("Spawner").transform().position().y, 6, 1e-3f);
    byPath->call(Spawner(), Json("Nobody"));
    EXPECT_EQ(Errors("no entity 'Nobody'"), 1);
}

}  // namespace
}  // namespace th::test

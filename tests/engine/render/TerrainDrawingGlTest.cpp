// Terrains of a scene file drawn in a real GL context: the ground, its trees and its grass appear, each
// drawing setting changes what is drawn, and the engine's quality level sets those settings.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include <epoxy/gl.h>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Terrain.h"
#include "engine/render/GlWindow.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/TerrainQuality.h"

namespace th {
namespace {

double Difference(const FrameImage& a, const FrameImage& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

class TerrainDrawingGl : public testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            WindowOptions o;
            o.width = 320;
            o.height = 240;
            o.hidden = true;
            o.vsync = false;
            o.resizable = false;
            window_ = std::make_unique<GlWindow>(o);
        } catch (const std::exception& e) {
            skipReason_ = e.what();
        }
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no OpenGL context: " << skipReason_;
        EngineConfig c;
        c.echoLog = false;
        engine_ = std::make_unique<Engine>(c);
        RegisterRenderTypes(engine_->types());
        RegisterPhysicsTypes(engine_->types());
        engine_->sceneServices().Install<PhysicsWorld>();
        auto r = std::make_unique<Renderer>(engine_->log());
        renderer_ = r.get();
        engine_->systems().Install(std::move(r));
        engine_->input().SetScreenSize(window_->DrawableSize());
        engine_->SetQualityLevel(4);
        engine_->LoadSceneFileNow(
            std::string(TIMBERHAUL_TEST_ROOT) + "/engine/render/data/scenes/forest.json", 1);
        terrain_ = engine_->scene()->FindObjectOfType<Terrain>();
        ASSERT_NE(terrain_, nullptr);
    }
    void TearDown() override { engine_.reset(); }

    FrameImage Frame() {
        engine_->Frame(1.0f / 60);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return window_->ReadFrame();
    }

    static std::unique_ptr<GlWindow> window_;
    static std::string skipReason_;
    std::unique_ptr<Engine> engine_;
    Renderer* renderer_ = nullptr;
    Terrain* terrain_ = nullptr;
};

std::unique_ptr<GlWindow> TerrainDrawingGl::window_;
std::string TerrainDrawingGl::skipReason_;

TEST_F(TerrainDrawingGl, TheSceneTerrainIsDrawnWithItsTreesAndGrass) {
    FrameImage with = Frame();
    const FrameStats& s = renderer_->stats();
    EXPECT_GT(s.terrainChunks, 0);
    EXPECT_GT(s.treesFull, 0);
    EXPECT_GT(s.treesBillboard, 0);
    EXPECT_GT(s.grassTufts, 0);
    terrain_->entity().SetActive(false);
    FrameImage without = Frame();
    EXPECT_EQ(renderer_->stats().terrainChunks, 0);
    EXPECT_GT(Difference(with, without), 10.0) << "the ground fills the lower part of the view";
}

// Each drawing setting, set to a low and a high value after the scene has started, changes a figure of
// the frame (or, for the base map, the picture).
struct SettingCase {
    const char* name;
    std::function<void(Terrain&, bool high)> set;
    std::function<double(const FrameStats&)> measure;
};

TEST_F(TerrainDrawingGl, EachDrawingSettingChangesWhatIsDrawn) {
    auto trees = [](const FrameStats& s) { return double(s.treesFull + s.treesBillboard); };
    auto full = [](const FrameStats& s) { return double(s.treesFull); };
    auto grass = [](const FrameStats& s) { return double(s.grassTufts); };
    auto triangles = [](const FrameStats& s) { return double(s.triangles); };
    const SettingCase cases[] = {
        {"heightmapPixelError", [](Terrain& t, bool h) { t.heightmapPixelError = h ? 1 : 40; }, triangles},
        {"heightmapMaximumLOD",
         [](Terrain& t, bool h) {
             t.heightmapPixelError = 1;
             t.heightmapMaximumLOD = h ? 0 : 2;
         },
         triangles},
        {"treeDistance", [](Terrain& t, bool h) { t.treeDistance = h ? 1000 : 40; }, trees},
        {"treeBillboardDistance",
         [](Terrain& t, bool h) {
             t.treeMaximumFullLODCount = 1000;
             t.treeBillboardDistance = h ? 120 : 20;
         },
         full},
        {"treeCrossFadeLength",
         [](Terrain& t, bool h) {
             t.treeMaximumFullLODCount = 1000;
             t.treeBillboardDistance = 80;
             t.treeCrossFadeLength = h ? 40 : 0;
         },
         [](const FrameStats& s) { return double(s.treesCrossFading); }},
        {"treeMaximumFullLODCount",
         [](Terrain& t, bool h) {
             t.treeBillboardDistance = 150;
             t.treeMaximumFullLODCount = h ? 200 : 5;
         },
         full},
        {"detailObjectDistance", [](Terrain& t, bool h) { t.detailObjectDistance = h ? 80 : 15; }, grass},
        {"detailObjectDensity", [](Terrain& t, bool h) { t.detailObjectDensity = h ? 1 : 0.2f; }, grass},
        {"drawTreesAndFoliage", [](Terrain& t, bool h) { t.drawTreesAndFoliage = h; },
         [](const FrameStats& s) { return double(s.treesFull + s.treesBillboard + s.grassTufts); }},
    };
    Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto restore = [&] {
            TerrainQuality::Apply(*terrain_, 4);
            terrain_->detailObjectDensity = 1;
            terrain_->drawTreesAndFoliage = true;
        };
        restore();
        c.set(*terrain_, false);
        Frame();
        double low = c.measure(renderer_->stats());
        restore();
        c.set(*terrain_, true);
        Frame();
        double high = c.measure(renderer_->stats());
        EXPECT_GT(high, low * 1.2 + 1);
    }
    // The base map changes the look of the ground, not what is drawn.
    terrain_->basemapDistance = 2000;
    FrameImage detailed = Frame();
    int64_t trianglesDetailed = renderer_->stats().triangles;
    terrain_->basemapDistance = 10;
    FrameImage basemap = Frame();
    EXPECT_EQ(renderer_->stats().triangles, trianglesDetailed);
    EXPECT_GT(Difference(detailed, basemap), 1.0);
}

TEST_F(TerrainDrawingGl, TheQualityLevelSetsTheDrawingSettings) {
    Frame();
    TerrainDrawSettings top;
    ASSERT_TRUE(TerrainQuality::ForLevel(4, top));
    EXPECT_EQ(terrain_->treeDistance, top.treeDistance) << "applied when the scene starts";
    EXPECT_EQ(terrain_->basemapDistance, top.basemapDistance);
    const FrameStats high = renderer_->stats();

    // A value set by the scene afterwards stays until the level changes.
    terrain_->detailObjectDistance = 7;
    Frame();
    EXPECT_EQ(terrain_->detailObjectDistance, 7);

    engine_->SetQualityLevel(0);
    Frame();
    const FrameStats low = renderer_->stats();
    EXPECT_EQ(terrain_->treeDistance, 250);
    EXPECT_EQ(terrain_->treeBillboardDistance, 30);
    EXPECT_EQ(terrain_->treeCrossFadeLength, 5);
    EXPECT_EQ(terrain_->treeMaximumFullLODCount, 5);
    EXPECT_EQ(terrain_->detailObjectDistance, 30);
    EXPECT_EQ(terrain_->heightmapPixelError, 20);
    EXPECT_EQ(terrain_->heightmapMaximumLOD, 1);
    EXPECT_EQ(terrain_->basemapDistance, 100);
    EXPECT_LE(low.treesFull, 5);
    EXPECT_LT(low.treesFull, high.treesFull);
    EXPECT_LT(low.grassTufts, high.grassTufts);
    EXPECT_LT(low.triangles, high.triangles);
    EXPECT_EQ(low.terrainChunksAtLevel[0], 0) << "the finest level is left out";
}

TEST(TerrainQuality, RowsOfTheLevelsAndNothingOutside) {
    TerrainDrawSettings s;
    ASSERT_TRUE(TerrainQuality::ForLevel(2, s));
    EXPECT_EQ(s.treeDistance, 650);
    EXPECT_EQ(s.treeBillboardDistance, 75);
    EXPECT_EQ(s.treeCrossFadeLength, 25);
    EXPECT_EQ(s.treeMaximumFullLODCount, 20);
    EXPECT_EQ(s.detailObjectDistance, 60);
    EXPECT_EQ(s.heightmapPixelError, 8);
    EXPECT_EQ(s.heightmapMaximumLOD, 0);
    EXPECT_EQ(s.basemapDistance, 500);
    ASSERT_TRUE(TerrainQuality::ForLevel(5, s));
    EXPECT_EQ(s.treeDistance, 2000);
    TerrainDrawSettings untouched;
    untouched.treeDistance = 123;
    EXPECT_FALSE(TerrainQuality::ForLevel(6, untouched));
    EXPECT_FALSE(TerrainQuality::ForLevel(-1, untouched));
    EXPECT_EQ(untouched.treeDistance, 123);
}

}  // namespace
}  // namespace th

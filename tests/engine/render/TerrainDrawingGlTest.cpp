// Terrains of a scene file drawn in a real GL context: the ground, its trees and its grass appear, each
// drawing setting changes what is drawn, the instancing switch changes how many calls it takes and not
// the picture, and the engine's quality level alone leaves the terrain as the scene set it.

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

namespace th {
namespace {

// Mean absolute difference per byte on a scale of 0 to 255, alpha included. The loop runs over a's
// length and indexes b with it, so both images must have the same size and must not be empty.
double Difference(const FrameImage& a, const FrameImage& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

// The settings the game's highest panel level gives a terrain.
void HighSettings(Terrain& t) {
    t.treeDistance = 1000;
    t.treeBillboardDistance = 150;
    t.treeCrossFadeLength = 50;
    t.treeMaximumFullLODCount = 50;
    t.detailObjectDistance = 100;
    t.heightmapPixelError = 5;
    t.heightmapMaximumLOD = 0;
    t.basemapDistance = 1000;
}

// The hidden window and its GL context are shared by the whole suite, while each test gets its own
// engine, renderer and freshly loaded scene, so settings changed by one test do not reach the
// next.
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
            // If this throws, window_ stays null and the message is kept, so that SetUp skips each
            // test with the reason instead of failing.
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
        // Read before the move below empties r. The fixture uses this pointer only to look at the
        // statistics, and only while the engine is alive.
        renderer_ = r.get();
        engine_->systems().Install(std::move(r));
        engine_->input().SetScreenSize(window_->DrawableSize());
        engine_->SetQualityLevel(4);
        // Component types, the physics service and the renderer are all set up by now; loading the
        // scene comes after them because it creates the terrain looked up next.
        engine_->LoadSceneFileNow(
            std::string(TIMBERHAUL_TEST_ROOT) + "/engine/render/data/scenes/forest.json", 1);
        terrain_ = engine_->scene()->FindObjectOfType<Terrain>();
        ASSERT_NE(terrain_, nullptr);
        // Overrides what the scene file gave these fields, so it has to follow the load. Tests can
        // then count on known starting values.
        HighSettings(*terrain_);
    }
    // The engine goes after each test while window_ still holds the context; the window itself is
    // released only when the suite ends.
    void TearDown() override { engine_.reset(); }

    // Runs one frame of 1/60 s, checks that it left no GL error and reads the picture back. The
    // renderer's statistics afterwards describe this frame until the next call.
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
    // Called with false and then true, each time on restored settings. It may also change other
    // fields, so that the setting under test is the one that limits the result.
    std::function<void(Terrain&, bool high)> set;
    // Picks the figure that must be larger for the high value than for the low one.
    std::function<double(const FrameStats&)> measure;
};

TEST_F(TerrainDrawingGl, EachDrawingSettingChangesWhatIsDrawn) {
    auto trees = [](const FrameStats& s) { return double(s.treesFull + s.treesBillboard); };
    auto full = [](const FrameStats& s) { return double(s.treesFull); };
    auto grass = [](const FrameStats& s) { return double(s.grassTufts); };
    auto triangles = [](const FrameStats& s) { return double(s.triangles); };
    // "High" means more is drawn, not a larger number: for heightmapPixelError it is 1 against 40,
    // and for heightmapMaximumLOD 0 against 2.
    const SettingCase cases[] = {
        {"heightmapPixelError", [](Terrain& t, bool h) { t.heightmapPixelError = h ? 1 : 40; }, triangles},
        {"heightmapMaximumLOD",
         [](Terrain& t, bool h) {
             // The same small pixel error for both values asks for fine ground, so the level limit
             // has something to hold back.
             t.heightmapPixelError = 1;
             t.heightmapMaximumLOD = h ? 0 : 2;
         },
         triangles},
        {"treeDistance", [](Terrain& t, bool h) { t.treeDistance = h ? 1000 : 40; }, trees},
        {"treeBillboardDistance",
         [](Terrain& t, bool h) {
             // Lifts the count limit from 50 to 1000 for both values; otherwise it could cap the
             // full trees before the distance does.
             t.treeMaximumFullLODCount = 1000;
             t.treeBillboardDistance = h ? 120 : 20;
         },
         full},
        {"treeCrossFadeLength",
         [](Terrain& t, bool h) {
             // Count limit and billboard distance are equal in both runs, which leaves the fade
             // length as the only difference.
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
    // Draws once before any change, so every value below reaches a terrain that is already in use.
    Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // HighSettings leaves density and the foliage switch alone, so they are reset here.
        // Without that, the low value of one case would carry over into the next.
        auto restore = [&] {
            HighSettings(*terrain_);
            terrain_->detailObjectDensity = 1;
            terrain_->drawTreesAndFoliage = true;
        };
        restore();
        c.set(*terrain_, false);
        Frame();
        // Kept as a plain number because the next Frame() replaces the statistics.
        double low = c.measure(renderer_->stats());
        restore();
        c.set(*terrain_, true);
        Frame();
        double high = c.measure(renderer_->stats());
        // Asks for a fifth more plus one. The extra one matters when the low figure is 0: 0 × 1.2
        // + 1 = 1, so two zeros cannot pass. A low figure of 5 needs more than 7.
        EXPECT_GT(high, low * 1.2 + 1);
    }
    // The base map changes the look of the ground, not what is drawn.
    terrain_->basemapDistance = 2000;
    FrameImage detailed = Frame();
    int64_t trianglesDetailed = renderer_->stats().triangles;
    // Down from 2000 with nothing else touched. The equal triangle count below shows that the
    // geometry stayed the same, so the picture differs through the ground's shading.
    terrain_->basemapDistance = 10;
    FrameImage basemap = Frame();
    EXPECT_EQ(renderer_->stats().triangles, trianglesDetailed);
    EXPECT_GT(Difference(detailed, basemap), 1.0);
}

TEST_F(TerrainDrawingGl, InstancingChangesTheCallsAndNotThePicture) {
    engine_->time().timeScale = 0;  // trees and grass sway with the game clock
    terrain_->drawInstanced = true;
    Frame();
    // The frame before this one already ran with instancing on and a stopped clock; this second
    // one is the picture that is compared.
    FrameImage instanced = Frame();
    // A copy, not a reference, since the figures must outlive the next frame to be compared with
    // it.
    const FrameStats one = renderer_->stats();
    terrain_->drawInstanced = false;
    FrameImage each = Frame();
    const FrameStats many = renderer_->stats();
    // With only a few objects the difference in calls would prove little, so the scene must supply
    // more than 100 first.
    ASSERT_GT(one.treesFull + one.treesBillboard + one.grassTufts, 100);
    EXPECT_EQ(many.treesFull, one.treesFull);
    EXPECT_EQ(many.treesBillboard, one.treesBillboard);
    EXPECT_EQ(many.grassTufts, one.grassTufts);
    EXPECT_EQ(many.triangles, one.triangles);
    // Each full tree is drawn in the view and once more into the shadow map.
    EXPECT_GE(many.drawCalls - one.drawCalls, one.treesBillboard + one.grassTufts);
    EXPECT_LT(one.drawCalls, 60);
    // For a 320 × 240 picture of four bytes per pixel, 307200 bytes, this allows a total
    // difference below 3072.
    EXPECT_LT(Difference(instanced, each), 0.01) << "the same trees and grass either way";
}

TEST_F(TerrainDrawingGl, TheQualityLevelAloneLeavesTheTerrainAsTheSceneSetIt) {
    // 321 and 7 differ from the 1000 and 100 of HighSettings, so a quality level that wrote its
    // own distances would be noticed. basemapDistance keeps its 1000 from SetUp.
    terrain_->treeDistance = 321;
    terrain_->detailObjectDistance = 7;
    Frame();
    // Starting from level 4, this goes down, up and down again, with a frame after each change so
    // that anything applied while drawing counts too.
    for (int level : {0, 5, 2}) {
        engine_->SetQualityLevel(level);
        Frame();
        EXPECT_EQ(terrain_->treeDistance, 321);
        EXPECT_EQ(terrain_->detailObjectDistance, 7);
        EXPECT_EQ(terrain_->basemapDistance, 1000);
    }
}

}  // namespace
}  // namespace th

// Draws with a real GL context (a window, or SDL's offscreen driver when there is no display). These
// tests skip only when no OpenGL 3.3 core context can be had at all.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include <epoxy/gl.h>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Lens.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"

namespace th {
namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb Mean(const FrameImage& img, int x0, int y0, int x1, int y1) {
    Rgb m;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &img.pixels[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
            m.r += p[0] / 255.0f;
            m.g += p[1] / 255.0f;
            m.b += p[2] / 255.0f;
            ++n;
        }
    m.r /= float(n);
    m.g /= float(n);
    m.b /= float(n);
    return m;
}

size_t DistinctColours(const FrameImage& img) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i < img.pixels.size(); i += 4 * 7)
        seen.insert(uint32_t(img.pixels[i]) << 16 | uint32_t(img.pixels[i + 1]) << 8 | img.pixels[i + 2]);
    return seen.size();
}

double Difference(const FrameImage& a, const FrameImage& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

class RendererGl : public testing::Test {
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
        // The full look; what the lower levels leave out is tested on its own.
        engine_->SetQualityLevel(4);
        engine_->LoadSceneFileNow(std::string(TIMBERHAUL_TEST_ROOT) + "/engine/render/data/scenes/yard.json",
                                  1);
    }
    void TearDown() override { engine_.reset(); }

    FrameImage Frame() {
        engine_->Frame(1.0f / 60);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return window_->ReadFrame();
    }
    Scene& scene() { return *engine_->scene(); }
    template <class T>
    T& On(const char* path) {
        Entity* e = scene().Find(path);
        EXPECT_NE(e, nullptr) << path;
        return *e->GetComponent<T>();
    }

    static std::unique_ptr<GlWindow> window_;
    static std::string skipReason_;
    std::unique_ptr<Engine> engine_;
    Renderer* renderer_ = nullptr;
};

std::unique_ptr<GlWindow> RendererGl::window_;
std::string RendererGl::skipReason_;

TEST_F(RendererGl, DrawsTheSceneAndWritesAScreenshot) {
    FrameImage img = Frame();
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 240);
    EXPECT_GT(DistinctColours(img), 60u) << "a lit, shadowed, fogged scene is not a flat colour";
    Rgb crate = Mean(img, 150, 130, 170, 150);
    EXPECT_GT(crate.r, crate.g + 0.2f) << "the red crate is in the middle";
    Rgb sky = Mean(img, 0, 0, 320, 10);
    EXPECT_GT(sky.b, sky.r) << "blue sky at the top";
    const FrameStats& s = renderer_->stats();
    EXPECT_EQ(s.lenses, 2);
    EXPECT_TRUE(s.shadows);
    EXPECT_EQ(s.lights, 2);
    EXPECT_GT(s.triangles, 0);
    // Two meshes share one material: still one instanced call each per pass.
    EXPECT_LE(s.drawCalls, 16);

    std::string error;
    auto file = std::filesystem::path(testing::TempDir()) / "timberhaul-render" / "yard.png";
    ASSERT_TRUE(GlWindow::WritePng(file, img, error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

// The quality level decides how many pixels the 3D view has, whether the sun casts shadows and how many
// local lights count; at every level the picture is still the scene, scaled up to the whole window.
TEST_F(RendererGl, TheQualityLevelDecidesPixelsShadowsAndLights) {
    struct Case {
        int level;
        float renderScale;
        bool shadows;
    };
    for (const Case& c : {Case{0, 0.5f, false}, Case{1, 0.67f, true}, Case{2, 0.8f, true}, Case{4, 1, true},
                          Case{5, 1, true}, Case{-3, 0.5f, false}, Case{9, 1, true}}) {
        SCOPED_TRACE(c.level);
        engine_->SetQualityLevel(c.level);
        FrameImage img = Frame();
        const FrameStats& s = renderer_->stats();
        EXPECT_NEAR(s.renderScale, c.renderScale, 0.01f);
        EXPECT_EQ(s.shadows, c.shadows);
        EXPECT_EQ(s.lights, 2) << "the sun and the lamp, at every level";
        Rgb crate = Mean(img, 150, 130, 170, 150);
        EXPECT_GT(crate.r, crate.g + 0.2f) << "the red crate is in the middle";
        Rgb sky = Mean(img, 0, 0, 320, 10);
        EXPECT_GT(sky.b, sky.r) << "blue sky at the top";
        Rgb corner = Mean(img, 300, 220, 320, 240);
        EXPECT_GT(corner.r + corner.g + corner.b, 0.1f) << "the view reaches the window's far corner";
    }
}

TEST_F(RendererGl, ASharedMaterialColourShowsOnEveryUserAtOnce) {
    FrameImage before = Frame();
    On<Material>("Materials/Paint").color = {0.1f, 0.8f, 0.15f, 1};
    FrameImage after = Frame();
    Rgb crate = Mean(after, 150, 130, 170, 150);
    EXPECT_GT(crate.g, crate.r + 0.2f);
    // The barrel on the left changed with it.
    Rgb b0 = Mean(before, 40, 130, 70, 160), b1 = Mean(after, 40, 130, 70, 160);
    EXPECT_GT(b0.r, b0.g);
    EXPECT_GT(b1.g, b1.r);
}

TEST_F(RendererGl, ASpotLightIsSwitchedByItsEnabledFlag) {
    On<Light>("Sun").intensity = 0;  // night, so the lamp's pool of light stands out
    Light& lamp = On<Light>("Lamp");
    lamp.SetEnabled(false);
    FrameImage off = Frame();
    lamp.SetEnabled(true);
    FrameImage on = Frame();
    // The lamp shines down ahead of itself, on the lower right of the picture.
    Rgb pOff = Mean(off, 200, 160, 300, 240), pOn = Mean(on, 200, 160, 300, 240);
    EXPECT_GT(pOn.r + pOn.g + pOn.b, pOff.r + pOff.g + pOff.b + 0.3f);
    EXPECT_EQ(renderer_->stats().lights, 1);
}

TEST_F(RendererGl, ALensWithATargetTextureDrawsIntoIt) {
    Frame();
    unsigned tex = renderer_->FindTexture("minimap");
    ASSERT_NE(tex, 0u);
    EXPECT_EQ(renderer_->FindTexture("nothing"), 0u);
    std::vector<uint8_t> px(size_t(Renderer::kTargetTextureSize) * Renderer::kTargetTextureSize * 4);
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Seen from above: the red crate at the centre on the green ground.
    size_t c = (size_t(128) * Renderer::kTargetTextureSize + 128) * 4;
    EXPECT_GT(px[c], px[c + 1] + 40);
    size_t g = (size_t(20) * Renderer::kTargetTextureSize + 20) * 4;
    EXPECT_GT(px[g + 1], px[g]);
}

TEST_F(RendererGl, AnInactiveLensDrawsNothing) {
    scene().Find("Camera")->SetActive(false);
    scene().Find("MapCamera")->SetActive(false);
    FrameImage img = Frame();
    EXPECT_EQ(renderer_->stats().lenses, 0);
    EXPECT_LT(DistinctColours(img), 3u);
}

TEST_F(RendererGl, RainFollowsItsEntity) {
    Entity& rain = scene().CreateEntity("Rain");
    rain.transform().SetPosition({0, 8, -4});
    auto& e = rain.AddComponent<ParticleEmitter>();
    e.rate = 3000;
    e.area = {12, 1, 12};
    FrameImage dry = Frame();
    for (int i = 0; i < 20; ++i) Frame();
    FrameImage wet = Frame();
    EXPECT_GT(renderer_->stats().particles, 1000);
    EXPECT_GT(Difference(dry, wet), 0.5);
    // Moved far away, the rain goes with it and leaves this view.
    rain.transform().SetPosition({400, 8, 400});
    FrameImage gone = Frame();
    EXPECT_LT(Difference(dry, gone), Difference(dry, wet));
}

}  // namespace
}  // namespace th

// Keeping and putting entities on the ground below them, and the hover walker, over two slabs of real
// ground: a flat one with its top at 0 and a 10 m hill.

#include "WorldFixture.h"
#include "engine/core/Engine.h"
#include "game/world/KeepOnSurface.h"
#include "game/world/PlaceOnSurfaceAtStart.h"
#include "game/world/PlayerHoverController.h"

namespace th::test {
namespace {

// GroundLayer holds a set of layers with one bit for each, so a layer number has to be shifted
// into place before it is assigned.
constexpr LayerMask kTerrainMask = 1u << layers::kTerrain;
constexpr LayerMask kDefaultMask = 1u << layers::kDefault;

class SurfaceTest : public WorldTest {
protected:
    void SetUp() override { LoadFile("surface.json"); }
    Vec3 Pos(const std::string& path) { return At(path).transform().position(); }
    // This writes the position directly; what a component makes of it shows only after the next
    // Frames call.
    void MoveTo(const std::string& path, Vec3 p) { At(path).transform().SetPosition(p); }
};

TEST_F(SurfaceTest, KeepOnSurfaceRidesTheGroundOfItsLayersEveryFrame) {
    struct Case {
        const char* what;
        LayerMask ground;
        float height;  // over the flat part
    };
    const Case cases[] = {
        {"terrain layer", kTerrainMask, 0.5f},
        {"default layer: the roof above is the ground", kDefaultMask, 31.0f},
        {"no layer: nothing is hit", 0, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloading puts Marker back at its height in the file. Without it the case with no layer
        // would find the height the roof case left behind, not 5.
        LoadFile("surface.json");
        On<KeepOnSurface>("Marker").GroundLayer = c.ground;
        Frames(1);
        EXPECT_NEAR(Pos("Marker").y, c.height, 1e-3f);
        EXPECT_NEAR(Pos("Marker").x, -20, 1e-5f);
    }
    LoadFile("surface.json");
    Frames(1);
    // The start at -3 lies under the hill's top at 10, so the search for ground cannot begin at
    // the entity itself. The result is 10 plus the offset of 0.5.
    MoveTo("Marker", {20, -3, 4});
    Frames(1);
    EXPECT_NEAR(Pos("Marker").y, 10.5f, 1e-3f) << "up on the hill, from below its top";
    EXPECT_EQ(On<KeepOnSurface>("Marker").hit.entity(), &At("Hill"));
    // x = 500 is beyond both slabs. A miss must leave both the position and the stored hit
    // untouched.
    MoveTo("Marker", {500, 7, 0});
    Frames(2);
    EXPECT_EQ(Pos("Marker"), Vec3(500, 7, 0)) << "no ground below: it stays";
    EXPECT_EQ(On<KeepOnSurface>("Marker").hit.entity(), &At("Hill")) << "the last hit is kept";
}

TEST_F(SurfaceTest, AnEntityOnAGroundLayerIsWarnedAboutOnceAndStillRuns) {
    At("Marker").SetLayer(layers::kTerrain);
    At("Sign").SetLayer(layers::kTerrain);
    // Three frames with one warning for each entity show that the check does not repeat every
    // frame.
    Frames(3);
    EXPECT_EQ(Warnings("'Marker': the entity is on layer Terrain, which is in GroundLayer"), 1);
    EXPECT_EQ(Warnings("'Sign': the entity is on layer Terrain, which is in GroundLayer"), 1);
    EXPECT_NEAR(Pos("Marker").y, 0.5f, 1e-3f);
    EXPECT_NEAR(Pos("Sign").y, 1, 1e-3f);
}

TEST_F(SurfaceTest, PlaceOnSurfaceAtStartPutsItsEntityDownOnceOnly) {
    Frames(1);
    EXPECT_NEAR(Pos("Sign").y, 1, 1e-3f);
    // A height of 2 differs from the 1 that placement gives over flat ground, so a second
    // placement would be noticed.
    MoveTo("Sign", {15, 2, 0});
    Frames(2);
    EXPECT_EQ(Pos("Sign"), Vec3(15, 2, 0));

    LoadFile("surface.json");
    // The move comes before the first frame, because placement happens only then and has to find
    // nothing below.
    MoveTo("Sign", {500, 4, 0});
    Frames(1);
    EXPECT_EQ(Pos("Sign"), Vec3(500, 4, 0)) << "no ground below: it stays";
}

TEST_F(SurfaceTest, TheWalkerHovers3Point6AboveTheGroundAndKeepsTheLastHeightOffIt) {
    Frames(1);
    EXPECT_NEAR(Pos("Walker").y, 3.6f, 2e-3f) << "1.8 twice over flat ground at 0";
    MoveTo("Walker", {20, 0, 0});
    Frames(1);
    EXPECT_NEAR(Pos("Walker").y, 13.6f, 2e-3f) << "over the 10 m hill";
    // The offset of 1.8 is added twice: hoverHeight is ground plus 1.8, here 11.8, and the walker
    // stands 1.8 above that, at 13.6. Off the ground hoverHeight keeps its value, so 13.6 stays.
    EXPECT_NEAR(On<PlayerHoverController>("Walker").hoverHeight, 11.8f, 2e-3f);
    MoveTo("Walker", {500, 2, 0});
    Frames(2);
    EXPECT_NEAR(Pos("Walker").y, 13.6f, 2e-3f) << "nothing below: the last hit's height";

    LoadFile("surface.json");
    // With no hit yet hoverHeight still counts as 0, which leaves only the second 1.8.
    MoveTo("Walker", {500, 40, 0});
    Frames(1);
    EXPECT_NEAR(Pos("Walker").y, 1.8f, 1e-4f) << "before any ground was hit";
}

TEST_F(SurfaceTest, TheRunKeyDoublesTheForwardSpeedOnly) {
    struct Case {
        float vertical, horizontal;
        bool run;
        Vec3 step;  // metres in one frame of 1/60 s
    };
    // The base speed is 10 m/s on both axes. Running doubles the vertical axis in both directions
    // and leaves the sideways one alone, so half input while running gives 0.5 × 20 / 60, the same
    // step as full input at a walk.
    const Case cases[] = {
        {1, 0, false, {0, 0, 10 / 60.0f}},
        {1, 0, true, {0, 0, 20 / 60.0f}},
        {0, 1, true, {10 / 60.0f, 0, 0}},
        {0, 1, false, {10 / 60.0f, 0, 0}},
        {-1, -1, true, {-10 / 60.0f, 0, -20 / 60.0f}},
        {0.5f, 0, true, {0, 0, 10 / 60.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertical << " " << c.horizontal << " run " << c.run);
        LoadFile("surface.json");
        // The first frame brings the walker to its hover height, so the difference measured later
        // holds only the step.
        Frames(1);
        Vec3 before = Pos("Walker");
        engine->input().SetAxis("Vertical", c.vertical);
        engine->input().SetAxis("Horizontal", c.horizontal);
        engine->input().SetKey("LeftShift", c.run);
        Frames(1);
        Vec3 moved = Pos("Walker") - before;
        EXPECT_NEAR(moved.x, c.step.x, 1e-4f);
        EXPECT_NEAR(moved.z, c.step.z, 1e-4f);
        EXPECT_NEAR(moved.y, 0, 2e-3f);
        // Input is held by the engine, not the scene, so it is cleared here; otherwise the next
        // case would start with keys still pressed.
        engine->input().SetAxis("Vertical", 0);
        engine->input().SetAxis("Horizontal", 0);
        engine->input().SetKey("LeftShift", false);
    }
}

TEST_F(SurfaceTest, TheWalkerMovesInItsOwnFrame) {
    // A yaw of 90 degrees turns forward from +z to +x, so a walker moving along world axes would
    // fail here.
    At("Walker").transform().SetRotation(Quat::Euler(0, 90, 0));
    Frames(1);
    Vec3 before = Pos("Walker");
    engine->input().SetAxis("Vertical", 1);
    Frames(1);
    Vec3 moved = Pos("Walker") - before;
    EXPECT_NEAR(moved.x, 10 / 60.0f, 1e-4f) << "facing +x, forward is +x";
    EXPECT_NEAR(moved.z, 0, 1e-4f);
}

}  // namespace
}  // namespace th::test

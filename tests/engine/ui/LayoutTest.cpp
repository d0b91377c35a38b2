/*
 * Checks how anchors and offsets become a rectangle in window pixels, with y growing upwards from
 * the bottom edge. The parameterised cases place one widget directly under a canvas and vary the
 * window size and the canvas's match value. The other tests cover nesting, sizing around a pivot
 * and the edges of a Rect. In the expected numbers one canvas unit is one pixel in a 1280x720
 * window, and other windows scale from there.
 */
#include "UiTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace th::test {
namespace {

void ExpectRect(const Rect& got, const Rect& want) {
    // The tolerance absorbs float rounding from scales such as the square root of 2.
    EXPECT_NEAR(got.min.x, want.min.x, 1e-3);
    EXPECT_NEAR(got.min.y, want.min.y, 1e-3);
    EXPECT_NEAR(got.max.x, want.max.x, 1e-3);
    EXPECT_NEAR(got.max.y, want.max.y, 1e-3);
}

struct LayoutCase {
    const char* name;
    Vec2 screen;
    // 0 takes the scale from the window's width and 1 from its height. At 2560x720 the width ratio
    // is 2 and the height ratio 1, so "WideWindowMatchWidth" doubles the offsets while
    // "WideWindowMatchHeight" leaves them as they are.
    float match;
    // Anchors are fractions of the parent's rectangle, and offsets are canvas units added after
    // scaling. In "PinnedTopRightFullHd" the scale is 1.5, so the lower corner is 1920 - 200 * 1.5
    // = 1620 and 1080 - 100 * 1.5 = 930.
    Vec2 anchorMin, anchorMax, offsetMin, offsetMax;
    Rect expected;
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

// The parameter interface is mixed in beside UiTest so that TEST_P and TEST_F can share this
// fixture. The TEST_F tests have no parameter and must not call GetParam.
class LayoutTest : public UiTest, public testing::WithParamInterface<LayoutCase> {
protected:
    // Needs a loaded scene, so the tests call Load first.
    Entity& MakeCanvas(float match) {
        Entity& root = engine.scene()->CreateEntity("Canvas");
        root.AddComponent<Canvas>().matchWidthOrHeight = match;
        return root;
    }
    static RectTransform& Place(Entity& e, Vec2 aMin, Vec2 aMax, Vec2 oMin, Vec2 oMax) {
        auto& rt = e.AddComponent<RectTransform>();
        rt.anchorMin = aMin;
        rt.anchorMax = aMax;
        rt.offsetMin = oMin;
        rt.offsetMax = oMax;
        return rt;
    }
};

TEST_P(LayoutTest, AnchorsAndOffsetsGiveTheScreenRectangle) {
    const LayoutCase& c = GetParam();
    Load("empty.json");
    engine.input().SetScreenSize(c.screen);
    Entity& root = MakeCanvas(c.match);
    Entity& w = engine.scene()->CreateEntity("W", &root);
    auto& rt = Place(w, c.anchorMin, c.anchorMax, c.offsetMin, c.offsetMax);
    ExpectRect(rt.ScreenRect(), c.expected);
}

// The scale of "WideWindowBlend": halfway between ratios 2 and 1 the blend is geometric, 2^0.5 *
// 1^0.5, and not the average 1.5.
const float kRoot2 = std::sqrt(2.0f);

// The centred case at 1920x1080 shows the sum: the anchor lands on {960, 540}, the half size 50 by
// 25 becomes 75 by 37.5, and the result runs from {885, 502.5} to {1035, 577.5}.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    testing::Values(
        LayoutCase{"PinnedBottomLeft",
                   {1280, 720},
                   0.5f,
                   {0, 0},
                   {0, 0},
                   {10, 20},
                   {110, 70},
                   {{10, 20}, {110, 70}}},
        LayoutCase{"StretchedWithMargins",
                   {1280, 720},
                   0.5f,
                   {0, 0},
                   {1, 1},
                   {10, 10},
                   {-10, -10},
                   {{10, 10}, {1270, 710}}},
        LayoutCase{"PinnedTopRight",
                   {1280, 720},
                   0.5f,
                   {1, 1},
                   {1, 1},
                   {-200, -100},
                   {0, 0},
                   {{1080, 620}, {1280, 720}}},
        LayoutCase{"CentredFixedSize",
                   {1280, 720},
                   0.5f,
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {-50, -25},
                   {50, 25},
                   {{590, 335}, {690, 385}}},
        LayoutCase{"PinnedBottomLeftFullHd",
                   {1920, 1080},
                   0.5f,
                   {0, 0},
                   {0, 0},
                   {10, 20},
                   {110, 70},
                   {{15, 30}, {165, 105}}},
        LayoutCase{"PinnedTopRightFullHd",
                   {1920, 1080},
                   0.5f,
                   {1, 1},
                   {1, 1},
                   {-200, -100},
                   {0, 0},
                   {{1620, 930}, {1920, 1080}}},
        LayoutCase{"CentredFixedSizeFullHd",
                   {1920, 1080},
                   0.5f,
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {-50, -25},
                   {50, 25},
                   {{885, 502.5f}, {1035, 577.5f}}},
        LayoutCase{
            "TopBarFullHd", {1920, 1080}, 0.5f, {0, 1}, {1, 1}, {0, -60}, {0, 0}, {{0, 990}, {1920, 1080}}},
        LayoutCase{"WideWindowMatchWidth",
                   {2560, 720},
                   0,
                   {0, 0},
                   {0, 0},
                   {10, 20},
                   {110, 70},
                   {{20, 40}, {220, 140}}},
        LayoutCase{"WideWindowMatchHeight",
                   {2560, 720},
                   1,
                   {0, 0},
                   {0, 0},
                   {10, 20},
                   {110, 70},
                   {{10, 20}, {110, 70}}},
        LayoutCase{"WideWindowBlend",
                   {2560, 720},
                   0.5f,
                   {1, 1},
                   {1, 1},
                   {-200, -100},
                   {0, 0},
                   {{2560 - 200 * kRoot2, 720 - 100 * kRoot2}, {2560, 720}}},
        LayoutCase{
            "HalfSizeWindow", {640, 360}, 0.5f, {0, 0}, {1, 1}, {10, 10}, {-10, -10}, {{5, 5}, {635, 355}}}),
    [](const testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

TEST_F(LayoutTest, NestedWidgetsFollowTheirParentThroughPlainEntities) {
    Load("empty.json");
    Entity& root = MakeCanvas(0.5f);
    // The canvas entity's own rectangle is the window, whatever its anchors say.
    auto& rootRt = Place(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    Entity& panel = engine.scene()->CreateEntity("Panel", &root);
    Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {-100, -50}, {100, 50});
    // Gets no RectTransform, so the strip below has to take its anchors from the panel, one level
    // further up.
    Entity& manager = engine.scene()->CreateEntity("Manager", &panel);
    Entity& strip = engine.scene()->CreateEntity("Strip", &manager);
    auto& rt = Place(strip, {0, 0}, {1, 0}, {0, 0}, {0, 20});

    ExpectRect(rootRt.ScreenRect(), {{0, 0}, {1280, 720}});
    // The panel spans {540, 310} to {740, 410}. The strip stretches along its bottom edge and is
    // 20 high, which gives y from 310 to 330.
    ExpectRect(rt.ScreenRect(), {{540, 310}, {740, 330}});
    // Nothing is placed again after the resize, so ScreenRect must follow the current window. The
    // scale is now 1.5: the panel starts at {810, 465} and the strip is 30 high.
    engine.input().SetScreenSize({1920, 1080});
    ExpectRect(rootRt.ScreenRect(), {{0, 0}, {1920, 1080}});
    ExpectRect(rt.ScreenRect(), {{810, 465}, {1110, 495}});
}

TEST_F(LayoutTest, SizeAndPositionFollowThePivot) {
    Load("empty.json");
    Entity& root = MakeCanvas(0.5f);
    Entity& w = engine.scene()->CreateEntity("W", &root);
    auto& rt = Place(w, {0, 1}, {0, 1}, {0, 0}, {0, 0});
    // The pivot is the top left corner, so the size grows right and down from the position {20,
    // -10}: the x offsets become 20 and 220, the y offsets -60 and -10.
    rt.pivot = {0, 1};
    rt.SetSizeDelta({200, 50});
    rt.SetAnchoredPosition({20, -10});
    EXPECT_EQ(rt.offsetMin, Vec2(20, -60));
    EXPECT_EQ(rt.offsetMax, Vec2(220, -10));
    EXPECT_EQ(rt.anchoredPosition(), Vec2(20, -10));
    // The anchor sits on the window's top edge at 720, so the y offsets -60 and -10 give 660 and
    // 710.
    ExpectRect(rt.ScreenRect(), {{20, 660}, {220, 710}});
    EXPECT_EQ(rt.PivotScreenPosition(), Vec2(20, 710));
    // A new size keeps the pivot where it is.
    rt.SetSizeDelta({100, 100});
    EXPECT_EQ(rt.PivotScreenPosition(), Vec2(20, 710));
}

TEST_F(LayoutTest, EdgesBelongToOneWidgetOnly) {
    // The lower and left edges belong to a rectangle, the upper and right ones do not. A point at
    // x = 100, where these two touch, therefore hits just the right one.
    Rect left{{0, 0}, {100, 100}}, right{{100, 0}, {200, 100}};
    EXPECT_FALSE(left.Contains({100, 50}));
    EXPECT_TRUE(right.Contains({100, 50}));
    EXPECT_TRUE(left.Contains({0, 0}));
}

}  // namespace
}  // namespace th::test

// Runs `timberhaul play --script` in a real window (offscreen without a display) and checks the
// screenshots it writes. Skips only when no OpenGL context can be had.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <stb_image.h>

#include "engine/render/GlWindow.h"

namespace th {
namespace {

bool GlAvailable(std::string& why) {
    try {
        WindowOptions o;
        o.width = 64;
        o.height = 64;
        o.hidden = true;
        GlWindow w(o);
        return true;
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
}

TEST(WindowedSmoke, MenuScreenshotShowsTheSceneAndItsWidgets) {
    std::string why;
    if (!GlAvailable(why)) GTEST_SKIP() << "no OpenGL context: " << why;
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / "timberhaul-e2e";
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::string cmd = std::string(TIMBERHAUL_BIN) + " play --data-dir " + (dir / "data").string() +
                      " --script " + TIMBERHAUL_TEST_ROOT + "/e2e/menu_screens.json --screenshot " +
                      (dir / "shots").string() + " > " + (dir / "out.txt").string() + " 2> " +
                      (dir / "log.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");
    fs::path shot = dir / "shots" / "menu.png";
    ASSERT_TRUE(fs::exists(shot));
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    std::set<int> colours;
    for (int i = 0; i < w * h; i += 13) colours.insert(px[i * 3] << 16 | px[i * 3 + 1] << 8 | px[i * 3 + 2]);
    stbi_image_free(px);
    EXPECT_GT(colours.size(), 500u) << "a drawn menu over a lit scene, not a blank frame";
}

}  // namespace
}  // namespace th

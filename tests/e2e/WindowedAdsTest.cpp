// The ads in a real window: `timberhaul play --script` against timberhaul-server's house ads in this
// process. Under Xvfb (the ctest entry WindowedUnderXvfb) the window is a real X window.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HouseAdServer.h"
#include "engine/render/GlWindow.h"

namespace th::test {
namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool Load(const std::filesystem::path& file) {
        int n = 0;
        unsigned char* px = stbi_load(file.c_str(), &width, &height, &n, 3);
        if (!px) return false;
        rgb.assign(px, px + size_t(width) * size_t(height) * 3);
        stbi_image_free(px);
        return true;
    }
    // Mean absolute difference per channel over the rows [y0, y1) (from the top), 0 to 255.
    double Difference(const Picture& o, int y0, int y1) const {
        double sum = 0;
        size_t count = 0;
        for (size_t i = size_t(y0) * width * 3; i < size_t(y1) * width * 3 && i < rgb.size(); ++i, ++count)
            sum += std::abs(int(rgb[i]) - int(o.rgb[i]));
        return count ? sum / double(count) : 255;
    }
    // Mean of each channel over the box [x0, x1) × [y0, y1).
    std::array<double, 3> Mean(int x0, int y0, int x1, int y1) const {
        std::array<double, 3> mean{};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) mean[c] += rgb[(size_t(y) * width + x) * 3 + c];
        for (double& m : mean) m /= double(x1 - x0) * double(y1 - y0);
        return mean;
    }
};

TEST(WindowedSmoke, TheFinishPanelsButtonCoversTheWindowWithAnInterstitial) {
    try {
        WindowOptions o;
        o.width = 64;
        o.height = 64;
        o.hidden = true;
        GlWindow probe(o);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no OpenGL context: " << e.what();
    }
    namespace fs = std::filesystem;
    HouseAdServer server;
    fs::path dir = fs::path(testing::TempDir()) / ("timberhaul-e2e-ads-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.json") << R"({"adServerUrl": ")" + server.VastUrl() + R"("})";
    std::string cmd = std::string(TIMBERHAUL_BIN) + " play --offscreen --data-dir " +
                      (dir / "data").string() + " --script " + TIMBERHAUL_TEST_ROOT +
                      "/e2e/ad_screens.json --screenshot " + (dir / "shots").string() + " > " +
                      (dir / "out.txt").string() + " 2> " + (dir / "log.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");
    std::ifstream out(dir / "out.txt");
    std::string dump((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_NE(dump.find("Showing interstitial ad."), std::string::npos) << dump.substr(0, 2000);

    // The window shows the house ad's creative (1280 × 720, the window's own size) where no control of
    // the overlay lies: the bottom two thirds.
    Picture shot, creative, run;
    ASSERT_TRUE(shot.Load(dir / "shots" / "interstitial.png"));
    ASSERT_TRUE(creative.Load(fs::path(TIMBERHAUL_ASSET_DIR) / "ads" / "sawmill_tycoon_1280x720.png"));
    ASSERT_TRUE(run.Load(dir / "shots" / "run_banner.png"));
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    EXPECT_LT(shot.Difference(creative, 240, 720), 4.0);
    EXPECT_GT(run.Difference(creative, 240, 720), 20.0);

    // The bottom banner (320 × 50 at the bottom centre) shows the banner creative's colours.
    Picture banner;
    ASSERT_TRUE(banner.Load(fs::path(TIMBERHAUL_ASSET_DIR) / "ads" / "sawmill_tycoon_banner_640x100.png"));
    const auto drawn = run.Mean(480, 670, 800, 720), meant = banner.Mean(0, 0, banner.width, banner.height);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(drawn[c], meant[c], 20.0) << "channel " << c;
}

}  // namespace
}  // namespace th::test

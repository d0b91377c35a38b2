// Runs `timberhaul play --script` in a real window (offscreen without a display) and checks the
// screenshots it writes. Skips only when no OpenGL context can be had.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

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
    fs::path dir = fs::path(testing::TempDir()) / ("timberhaul-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::string cmd = std::string(TIMBERHAUL_BIN) + " play --offscreen --data-dir " +
                      (dir / "data").string() + " --script " + TIMBERHAUL_TEST_ROOT +
                      "/e2e/menu_screens.json --screenshot " + (dir / "shots").string() + " > " +
                      (dir / "out.txt").string() + " 2> " + (dir / "log.txt").string();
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

// A scripted windowed run (QA, screenshots) keeps its store in memory unless it is given --data-dir, as
// `sim` does: the script's "prefs" steps must not land in the player's real save.
TEST(WindowedSmoke, AScriptedRunWithoutDataDirLeavesThePlayersSaveAlone) {
    std::string why;
    if (!GlAvailable(why)) GTEST_SKIP() << "no OpenGL context: " << why;
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / ("timberhaul-save-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path save = dir / "xdg" / "timberhaul";
    auto script = [&](const std::string& name, const std::string& steps) {
        fs::path file = dir / name;
        std::ofstream(file) << R"({"steps": [)" << steps << "]}";
        return file.string();
    };
    const std::string bin = TIMBERHAUL_BIN;
    const std::string log = " > " + (dir / "log.txt").string() + " 2>&1";
    // The player's save holds 5 dollars.
    ASSERT_EQ(std::system((bin + " sim " + script("save.json", R"({"prefs": {"Dolar": 5}})") +
                           " --data-dir " + save.string() + log)
                              .c_str()),
              0);
    // A script run in the window, with the player's data folder where the game would look for it.
    const std::string env = "XDG_DATA_HOME=" + (dir / "xdg").string() + " HOME=" + dir.string() + " ";
    ASSERT_EQ(std::system((env + bin + " play --offscreen --script " +
                           script("qa.json", R"({"prefs": {"Dolar": 777}}, {"load": 0}, {"frames": 3},
                                               {"expect": {"prefs.Dolar": 777}})") +
                           log)
                              .c_str()),
              0)
        << "see " << (dir / "log.txt");
    EXPECT_EQ(std::system((bin + " sim " + script("check.json", R"({"expect": {"prefs.Dolar": 5}})") +
                           " --data-dir " + save.string() + log)
                              .c_str()),
              0)
        << "the scripted run changed the player's save";
    fs::remove_all(dir);
}

// Without a display the game does not quietly run where nobody can see it: `play` stops at once with a
// message saying what to do; offscreen drawing is there only when asked for.
TEST(WindowedSmoke, PlayWithoutADisplayStopsWithAClearMessage) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / ("timberhaul-nodisplay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 " +
                            std::string(TIMBERHAUL_BIN) + " play --data-dir " + (dir / "data").string() +
                            " > " + (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "124 would mean it ran on unseen until the timeout";
    std::ifstream err(dir / "err.txt");
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("no display"), std::string::npos) << text;
    EXPECT_NE(text.find("--offscreen"), std::string::npos) << text;
    fs::remove_all(dir);
}

struct Shot {
    std::string name;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Shot LoadShot(const std::filesystem::path& dir, const std::string& name) {
    Shot s;
    s.name = name;
    int n = 0;
    unsigned char* px = stbi_load((dir / (name + ".png")).c_str(), &s.width, &s.height, &n, 3);
    if (px) s.rgb.assign(px, px + size_t(s.width) * size_t(s.height) * 3);
    stbi_image_free(px);
    return s;
}

size_t Colours(const Shot& s) {
    std::set<int> seen;
    for (size_t i = 0; i + 2 < s.rgb.size(); i += 3 * 13)
        seen.insert(s.rgb[i] << 16 | s.rgb[i + 1] << 8 | s.rgb[i + 2]);
    return seen.size();
}

// Mean absolute difference per channel, 0 to 255.
double Difference(const Shot& a, const Shot& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

// The whole way a player goes: the menu, the garage, then mission 1 entered through the garage and the
// mission list, once at the lowest and once at the highest quality chosen in the settings panel. Under
// Xvfb (the ctest entry WindowedTourUnderXvfb) this is a real X window; TIMBERHAUL_EXPECT_VIDEO_DRIVER
// then makes sure the game did not fall back to drawing offscreen.
TEST(WindowedSmoke, TourFromTheMenuIntoMissionOneAtBothEndsOfTheQualityRange) {
    std::string why;
    if (!GlAvailable(why)) GTEST_SKIP() << "no OpenGL context: " << why;
    namespace fs = std::filesystem;
    if (!fs::exists(fs::path(TIMBERHAUL_ASSET_DIR) / "scenes" / "mission1.json"))
        GTEST_SKIP() << "the game has no mission 1 scene yet";
    fs::path dir = fs::path(testing::TempDir()) / ("timberhaul-e2e-tour-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::string cmd = std::string(TIMBERHAUL_BIN) + " play --offscreen --data-dir " +
                      (dir / "data").string() + " --script " + TIMBERHAUL_TEST_ROOT +
                      "/e2e/tour_screens.json --screenshot " + (dir / "shots").string() + " > " +
                      (dir / "out.txt").string() + " 2> " + (dir / "log.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");

    std::ifstream log(dir / "log.txt");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    if (const char* expected = std::getenv("TIMBERHAUL_EXPECT_VIDEO_DRIVER")) {
        EXPECT_NE(all.find(std::string("video driver ") + expected), std::string::npos)
            << all.substr(0, 2000);
    }
    // Each run screenshot is taken in mission 1 (scene 1): the dump before it says so.
    std::ifstream out(dir / "out.txt");
    std::string line;
    int inMission = 0;
    while (std::getline(out, line)) inMission += line.find("\"scene\":1") != std::string::npos;
    EXPECT_EQ(inMission, 2) << "the menu's buttons led into mission 1 both times; see " << (dir / "log.txt");

    std::vector<Shot> shots;
    for (const char* name :
         {"menu", "garage", "run_quality0", "run_quality4", "run_quality0_hood", "run_quality4_hood"}) {
        shots.push_back(LoadShot(dir / "shots", name));
        const Shot& s = shots.back();
        ASSERT_EQ(s.width, 1280) << name;
        ASSERT_EQ(s.height, 720) << name;
        EXPECT_GT(Colours(s), 400u) << name << " is a drawn scene, not a blank frame";
    }
    for (size_t i = 0; i < shots.size(); ++i)
        for (size_t j = i + 1; j < shots.size(); ++j)
            EXPECT_GT(Difference(shots[i], shots[j]), 2.0) << shots[i].name << " and " << shots[j].name;
}

// Pixels of the fireball's and flash's orange (the HUD's orange and yellow buttons count too, the same in
// every shot).
int FireColoured(const Shot& s) {
    int n = 0;
    for (size_t i = 0; i + 2 < s.rgb.size(); i += 3)
        n += s.rgb[i] > 200 && s.rgb[i + 1] > 110 && s.rgb[i + 1] < 235 && s.rgb[i + 2] < 100;
    return n;
}

// The Clearing in a real window: the pines blocking the road, the blast of the BLAST button, the felled
// trunks; then the free-roam scene.
TEST(WindowedSmoke, TheClearingBeforeDuringAndAfterABlastAndTheFreeRoamScene) {
    std::string why;
    if (!GlAvailable(why)) GTEST_SKIP() << "no OpenGL context: " << why;
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / ("timberhaul-e2e-clearing-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::string cmd = std::string(TIMBERHAUL_BIN) + " play --offscreen --data-dir " +
                      (dir / "data").string() + " --script " + TIMBERHAUL_TEST_ROOT +
                      "/e2e/clearing_screens.json --screenshot " + (dir / "shots").string() + " > " +
                      (dir / "out.txt").string() + " 2> " + (dir / "log.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");
    std::vector<Shot> shots;
    for (const char* name : {"clearing_before", "clearing_blast", "clearing_after", "freeroam"}) {
        shots.push_back(LoadShot(dir / "shots", name));
        ASSERT_EQ(shots.back().width, 1280) << name;
        EXPECT_GT(Colours(shots.back()), 400u) << name;
    }
    EXPECT_GT(FireColoured(shots[1]), FireColoured(shots[0]) + 1500) << "the blast glows orange";
    EXPECT_GT(Difference(shots[0], shots[2]), 1.0) << "the pines have fallen";
    EXPECT_GT(Difference(shots[2], shots[3]), 10.0);
    fs::remove_all(dir);
}

// Mean brightness of a rectangle of the frame (fractions of its width and height, from the top left), 0 to
// 255.
double Brightness(const Shot& s, double x0, double y0, double x1, double y1) {
    double sum = 0;
    long n = 0;
    for (int y = int(y0 * s.height); y < int(y1 * s.height); ++y)
        for (int x = int(x0 * s.width); x < int(x1 * s.width); ++x) {
            size_t i = (size_t(y) * size_t(s.width) + size_t(x)) * 3;
            sum += (s.rgb[i] + s.rgb[i + 1] + s.rgb[i + 2]) / 3.0;
            ++n;
        }
    return n ? sum / double(n) : 0;
}

// Blue over red in a rectangle: > 0 for a blue sky.
double Blueness(const Shot& s, double x0, double y0, double x1, double y1) {
    double sum = 0;
    long n = 0;
    for (int y = int(y0 * s.height); y < int(y1 * s.height); ++y)
        for (int x = int(x0 * s.width); x < int(x1 * s.width); ++x) {
            size_t i = (size_t(y) * size_t(s.width) + size_t(x)) * 3;
            sum += int(s.rgb[i + 2]) - int(s.rgb[i]);
            ++n;
        }
    return n ? sum / double(n) : 0;
}

// The window tour (tests/e2e/tour_everything.json): the menu, the garage with each truck, the mission list,
// every view of every mission, rain, dusk with the headlights on, the pause panel, a delivery and two lost
// runs, the Clearing's pines and the free-roam scene. Its screenshots are the README's (docs/screenshots).
// Runs in the real X window under Xvfb (the ctest entry WindowedUnderXvfb); the plain offscreen run leaves it
// to that one.
TEST(WindowedSmoke, TourOfEveryScreen) {
    std::string why;
    if (!GlAvailable(why)) GTEST_SKIP() << "no OpenGL context: " << why;
    if (!std::getenv("TIMBERHAUL_EXPECT_VIDEO_DRIVER"))
        GTEST_SKIP() << "the tour runs in the Xvfb window test";
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / ("timberhaul-e2e-everything-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::string cmd = std::string(TIMBERHAUL_BIN) + " play --offscreen --data-dir " +
                      (dir / "data").string() + " --script " + TIMBERHAUL_TEST_ROOT +
                      "/e2e/tour_everything.json --screenshot " + (dir / "shots").string() + " > " +
                      (dir / "out.txt").string() + " 2> " + (dir / "log.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");

    std::vector<std::string> names = {"menu",
                                      "garage_ranger",
                                      "garage_hauler",
                                      "garage_bison",
                                      "garage_titan",
                                      "missions",
                                      "paused",
                                      "delivered",
                                      "lost_time",
                                      "lost_water",
                                      "mission2_rain_driving",
                                      "mission4_dusk_headlights",
                                      "mission5_dusk_rain_driving",
                                      "mission6_pines",
                                      "freeroam"};
    for (int m = 1; m <= 6; ++m)
        for (const char* view : {"chase", "hood", "top"})
            names.push_back("mission" + std::to_string(m) + "_" + view);
    std::map<std::string, Shot> shots;
    for (const auto& name : names) {
        Shot s = LoadShot(dir / "shots", name);
        ASSERT_EQ(s.width, 1280) << name;
        ASSERT_EQ(s.height, 720) << name;
        EXPECT_GT(Colours(s), 300u) << name << " is a drawn scene, not a blank frame";
        shots.emplace(name, std::move(s));
    }
    // Each truck in the garage looks different; each view of a mission is another picture.
    for (const char* a : {"garage_ranger", "garage_hauler", "garage_bison"}) {
        for (const char* b : {"garage_hauler", "garage_bison", "garage_titan"}) {
            if (std::string(a) < std::string(b)) {
                EXPECT_GT(Difference(shots.at(a), shots.at(b)), 1.0) << a << " " << b;
            }
        }
    }
    for (int m = 1; m <= 6; ++m) {
        std::string p = "mission" + std::to_string(m) + "_";
        EXPECT_GT(Difference(shots.at(p + "chase"), shots.at(p + "hood")), 3.0) << m;
        EXPECT_GT(Difference(shots.at(p + "chase"), shots.at(p + "top")), 3.0) << m;
    }
    // A clear day has a blue sky over the horizon; rain greys it; dusk darkens the whole picture.
    const Shot &day = shots.at("mission1_chase"), &rain = shots.at("mission2_chase"),
               &dusk = shots.at("mission5_chase");
    EXPECT_GT(Blueness(day, 0.3, 0.05, 0.7, 0.2), 40) << "blue sky";
    EXPECT_LT(Blueness(rain, 0.3, 0.05, 0.7, 0.2), Blueness(day, 0.3, 0.05, 0.7, 0.2) - 30)
        << "grey rain sky";
    EXPECT_LT(Brightness(dusk, 0, 0, 1, 1), Brightness(day, 0, 0, 1, 1) * 0.7) << "dusk is darker";
    // The headlights light the road ahead at dusk.
    const Shot& lit = shots.at("mission4_dusk_headlights");
    EXPECT_GT(Brightness(lit, 0.4, 0.5, 0.6, 0.62), Brightness(lit, 0.0, 0.5, 0.15, 0.62) * 1.5)
        << "headlights";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace th

// The notice a player sees when progress stops reaching the save file, with the game's own engine on a
// data folder that really cannot be written, and again when it can.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/GameApp.h"
#include "app/SaveNotice.h"
#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/OverlayLayer.h"

namespace th {
namespace {

namespace fs = std::filesystem;

// The immutable attribute for root (who ignores permission bits), the write bits for anyone else.
bool SetUnwritable(const fs::path& folder, bool unwritable) {
    if (geteuid() != 0) return chmod(folder.c_str(), unwritable ? 0555 : 0755) == 0;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes; if reading fails,
    // nothing is written.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = unwritable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

// The text of the notice in the collected overlay, or empty when it is not being shown.
std::string Shown(Engine& engine) {
    std::string text;
    for (const auto& item : engine.systems().Get<OverlayLayer>().Collect({1280, 720}))
        if (item.name == "saveNotice.text") text = item.text;
    return text;
}

TEST(SaveNoticeTest, SaysOnceThatProgressCannotBeSavedAndWhenItIsAgain) {
    const fs::path dir = fs::temp_directory_path() / ("timberhaul-notice-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    EngineConfig config;
    config.headless = true;
    config.echoLog = false;
    config.assetDir = TIMBERHAUL_ASSET_DIR;
    config.dataDir = dir;
    {
        // The block ends this engine before the folder is locked, with 4200 in the file for the
        // next one to load.
        auto engine = CreateGameEngine(config);
        PrefStore::Of(*engine).SetInt("Dolar", 4200);
    }
    if (!SetUnwritable(dir, true)) GTEST_SKIP() << "this file system cannot make a folder unwritable";
    {
        auto engine = CreateGameEngine(config);
        PrefStore& store = PrefStore::Of(*engine);
        EXPECT_EQ(store.GetInt("Dolar"), 4200) << "what the folder holds is loaded";
        engine->LoadSceneNow(0);
        engine->Frame(1.0f / 60);
        EXPECT_EQ(Shown(*engine), "Progress cannot be saved: the save folder is read-only");
        store.SetInt("Dolar", 4300);
        // One second longer than the notice's own time, in frames of 1/60 s.
        for (int i = 0; i < 60 * (SaveNotice::kStoppedSeconds + 1); ++i) engine->Frame(1.0f / 60);
        EXPECT_EQ(Shown(*engine), "") << "the notice goes after a few seconds";
        // Two more seconds with the folder still locked and a change still unsaved: a notice tied
        // to the state rather than to its change would show again.
        for (int i = 0; i < 120; ++i) engine->Frame(1.0f / 60);
        EXPECT_EQ(Shown(*engine), "") << "and does not come back for the same stop";

        ASSERT_TRUE(SetUnwritable(dir, false));
        // No frame runs in this loop, so the store has to recover without the game loop's help; 30
        // seconds bounds the wait.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!store.Status().saving && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // One frame is enough for the notice to follow the store.
        engine->Frame(1.0f / 60);
        EXPECT_EQ(Shown(*engine), "Progress is saved again");
    }
    {
        // A fresh engine has only the file to read, so 4300 proves that the value set while the
        // folder was locked was not lost.
        auto engine = CreateGameEngine(config);
        EXPECT_EQ(PrefStore::Of(*engine).GetInt("Dolar"), 4300)
            << "the change kept in memory reached the file";
    }
    SetUnwritable(dir, false);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace th

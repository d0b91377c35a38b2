#pragma once
// The verbs of the timberhaul program.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace th {

struct PlayOptions {
    std::filesystem::path dataDir;   // empty: the user's data directory
    std::filesystem::path assetDir;  // resolved (AssetDirectory.h)
    // Settings read after the data directory's settings.json; the keys it sets win.
    std::filesystem::path settingsFile;
    std::filesystem::path script;  // a scenario script to run in the window
    std::filesystem::path screenshotDir;
    bool autopilot = false;
    int startScene = 0;
    bool fullscreen = false;
    // Draw without a screen when there is no display (tests, screenshots on servers).
    bool offscreen = false;
};

class DataFolderLock;

// For a --data-dir the user gave: 0 when it is a folder, else 2 after a message on standard error naming
// the folder and the reason. A folder that cannot be written is used read-only (the store says so).
int CheckDataDirOption(const std::filesystem::path& dir);
// Takes the data folder for this process, before anything reads it: 0 with `lock` held, or 2 after a
// message on standard error when another copy of the game uses the folder.
int LockDataFolder(const std::filesystem::path& dir, std::unique_ptr<DataFolderLock>& lock);

// Runs the game in a window (WindowedGame.cpp).
int RunWindowedGame(const PlayOptions& options);

// Parses the arguments and runs the verb; returns the process exit status.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace th

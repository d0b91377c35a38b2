#pragma once
// The verbs of the timberhaul program.

#include <filesystem>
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
};

class Engine;

// For a --data-dir the user gave: 0 when saves can be kept there, else 2 after a message on standard
// error naming the folder and the reason. The second checks the store the engine opened in it.
int CheckDataDirOption(const std::filesystem::path& dir);
int CheckStoreOption(Engine& engine);

// Runs the game in a window (WindowedGame.cpp).
int RunWindowedGame(const PlayOptions& options);

// Parses the arguments and runs the verb; returns the process exit status.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace th

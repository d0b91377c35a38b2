/*
 * Turns the argument list into one run of the program and its exit status. The first word picks a
 * verb, whose function parses the remaining words from index 1 and finds the assets before it
 * creates an engine or starts the windowed game. Bad arguments and missing assets end the run with
 * status 2 at that stage; later statuses come from the work itself. For a scenario with a data
 * folder, the folder is checked and then locked before the engine is created, and the lock is held
 * until the run is over.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <iostream>

#include "app/AssetDirectory.h"
#include "app/Autopilot.h"
#include "app/GameApp.h"
#include "app/ScenarioRunner.h"
#include "engine/core/SceneLibrary.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/DataFolderLock.h"

namespace th {

namespace {

// Printed both for errors and for the help verbs. The parsing loops below don't read it, so a new
// option has to be added here and in its verb's loop.
const char* kUsage =
    "usage:\n"
    "  timberhaul play [--data-dir DIR] [--settings FILE] [--scene N] [--autopilot] [--fullscreen]\n"
    "                  [--offscreen] [--script SCRIPT.json --screenshot DIR] [--assets DIR]\n"
    "      play in a window (starts in the menu, scene 0); --offscreen draws without a screen when there is\n"
    "      no display\n"
    "  timberhaul sim SCRIPT.json [--data-dir DIR] [--settings FILE] [--seed N] [--assets DIR]\n"
    "      run a scenario script headless; dumps go to standard output, the log to standard error\n"
    "  --settings FILE also reads FILE after the data directory's settings.json; the keys it sets win\n"
    "  timberhaul check [--assets DIR]\n"
    "      validate every scene and template; exits non-zero when anything is wrong\n"
    "without --assets the assets are looked for next to the program\n";

// Returns the status as well as printing, so that a parser can leave with `return Usage(...)`. An
// empty problem prints the usage alone.
int Usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "timberhaul: " << problem << "\n";
    std::cerr << kUsage;
    return 2;
}

// Moves i onto the value, so the caller's own ++i then passes to the next option: for {"sim",
// "--seed", "7"} with i = 1, out becomes "7" and i becomes 2. When the option is the last word, i
// and out stay as they were.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& out) {
    if (i + 1 >= args.size()) return false;
    out = args[++i];
    return true;
}

// The asset folder of a verb: --assets or next to the program. False (with the reason on standard error)
// when there is none.
bool FindAssets(const std::filesystem::path& given, std::filesystem::path& out) {
    try {
        out = ResolveAssetDirectory(given);
        return true;
    } catch (const std::exception& e) {
        std::cerr << "timberhaul: " << e.what() << "\n";
        return false;
    }
}

int Sim(const std::vector<std::string>& args) {
    std::filesystem::path script, dataDir, assets, settingsFile;
    // Optional, so that an explicit --seed 0 differs from no seed at all.
    std::optional<uint64_t> seed;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string v;
        if (args[i] == "--data-dir") {
            if (!TakeValue(args, i, v)) return Usage("--data-dir needs a directory");
            dataDir = v;
        } else if (args[i] == "--settings") {
            if (!TakeValue(args, i, v)) return Usage("--settings needs a file");
            settingsFile = v;
            if (!std::filesystem::is_regular_file(settingsFile)) return Usage("no settings file " + v);
        } else if (args[i] == "--seed") {
            if (!TakeValue(args, i, v)) return Usage("--seed needs a number");
            uint64_t s = 0;
            auto res = std::from_chars(v.data(), v.data() + v.size(), s);
            // from_chars stops at the first character that is not a digit, so "12x" parses as 12
            // with the end pointer short of the end; comparing the pointer refuses it. The error
            // code covers an empty value, a minus sign and a number too large for 64 bits.
            if (res.ec != std::errc() || res.ptr != v.data() + v.size())
                return Usage("--seed needs a number");
            seed = s;
        } else if (args[i] == "--assets") {
            if (!TakeValue(args, i, v)) return Usage("--assets needs a directory");
            assets = v;
        } else if (script.empty() && args[i].rfind("--", 0) != 0) {
            // Only the first word without leading dashes gets here; a second one finds the script
            // already set and is reported as unknown.
            script = args[i];
        } else {
            return Usage("unknown argument " + args[i]);
        }
    }
    if (script.empty()) return Usage("sim needs a script");
    EngineConfig config;
    config.headless = true;
    // Without --data-dir a scenario runs on an empty store in memory and never touches the player's save.
    // A folder it was told to use and cannot is the caller's mistake: stop, rather than run in memory.
    std::unique_ptr<DataFolderLock> lock;
    // The lock is declared ahead of the engine because locals are destroyed in reverse order: the
    // engine is gone before the lock is let go.
    if (!dataDir.empty()) {
        config.dataDir = ResolveDataDirectory(dataDir);
        if (int status = CheckDataDirOption(config.dataDir); status != 0) return status;
        if (int status = LockDataFolder(config.dataDir, lock); status != 0) return status;
    }
    if (seed) config.seed = *seed;
    if (!FindAssets(assets, config.assetDir)) return 2;
    auto engine = CreateGameEngine(config, settingsFile);
    ScenarioRunner runner(*engine, std::cout);
    // Has to come before RunFile, since it fills in the runner's autopilot hook. The hook keeps
    // references to the runner and the engine, so both must outlive the run.
    InstallAutopilot(runner, *engine);
    return runner.RunFile(script, seed);
}

int Check(const std::vector<std::string>& args) {
    EngineConfig config;
    config.echoLog = true;
    std::filesystem::path assets;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string v;
        if (args[i] == "--assets") {
            if (!TakeValue(args, i, v)) return Usage("--assets needs a directory");
            assets = v;
        } else {
            return Usage("unknown argument " + args[i]);
        }
    }
    if (!FindAssets(assets, config.assetDir)) return 2;
    auto engine = CreateGameEngine(config);
    auto problems = engine->library().CheckAll();
    for (const auto& p : problems) std::cerr << "check: " << p << "\n";
    // Status 1 means that the assets were checked and have problems; 2 is kept for a command that
    // could not be carried out.
    if (!problems.empty()) return 1;
    std::cerr << "check: " << engine->library().SceneCount() << " scenes and "
              << engine->library().TemplateNames().size() << " templates are valid\n";
    return 0;
}

int Play(const std::vector<std::string>& args) {
    PlayOptions o;
    std::filesystem::path assets;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string v;
        if (args[i] == "--assets") {
            if (!TakeValue(args, i, v)) return Usage("--assets needs a directory");
            assets = v;
        } else if (args[i] == "--data-dir") {
            if (!TakeValue(args, i, v)) return Usage("--data-dir needs a directory");
            o.dataDir = v;
        } else if (args[i] == "--settings") {
            if (!TakeValue(args, i, v)) return Usage("--settings needs a file");
            o.settingsFile = v;
            if (!std::filesystem::is_regular_file(o.settingsFile)) return Usage("no settings file " + v);
        } else if (args[i] == "--script") {
            if (!TakeValue(args, i, v)) return Usage("--script needs a file");
            o.script = v;
        } else if (args[i] == "--screenshot") {
            if (!TakeValue(args, i, v)) return Usage("--screenshot needs a directory");
            o.screenshotDir = v;
        } else if (args[i] == "--scene") {
            if (!TakeValue(args, i, v)) return Usage("--scene needs a scene index");
            auto res = std::from_chars(v.data(), v.data() + v.size(), o.startScene);
            if (res.ec != std::errc() || o.startScene < 0) return Usage("--scene needs a scene index");
        } else if (args[i] == "--autopilot") {
            o.autopilot = true;
        } else if (args[i] == "--fullscreen") {
            o.fullscreen = true;
        } else if (args[i] == "--offscreen") {
            o.offscreen = true;
        } else {
            return Usage("unknown argument " + args[i]);
        }
    }
    if (!FindAssets(assets, o.assetDir)) return 2;
    // Unlike in sim, the data folder is handed on as typed, with no resolving, checking or locking
    // at this point.
    return RunWindowedGame(o);
}

}  // namespace

// Gives 0 or the exit status to return, so callers can pass a non-zero result straight on.
int CheckDataDirOption(const std::filesystem::path& dir) {
    std::string why;
    if (DataDirectoryUsable(dir, why)) return 0;
    std::cerr << "timberhaul: --data-dir " << dir << " cannot be used: " << why << "\n";
    return 2;
}

// The caller owns the lock through the out parameter and must keep it for as long as it uses the
// folder. A null result means refusal and status 2.
int LockDataFolder(const std::filesystem::path& dir, std::unique_ptr<DataFolderLock>& lock) {
    std::string why;
    lock = DataFolderLock::Acquire(dir, why);
    if (!lock) {
        std::cerr
            << "timberhaul: the data folder " << dir << " is in use: " << why
            << "; close that copy first (two copies on one folder would overwrite each other's progress)\n";
        return 2;
    }
    // A lock object that comes with a reason is not a refusal: the run continues with a warning
    // and status 0.
    if (!why.empty())
        std::cerr << "timberhaul: warning: " << dir << ": " << why << "; go on without the lock\n";
    return 0;
}

int RunCommandLine(const std::vector<std::string>& args) {
    // No verb at all counts as a mistake and gives 2, whereas asking for help below prints to
    // standard output and gives 0.
    if (args.empty()) return Usage("");
    const std::string& verb = args[0];
    if (verb == "sim") return Sim(args);
    if (verb == "check") return Check(args);
    if (verb == "play") return Play(args);
    if (verb == "--help" || verb == "help" || verb == "-h") {
        std::cout << kUsage;
        return 0;
    }
    return Usage("unknown verb " + verb);
}

}  // namespace th

#pragma once
// Opens web addresses in the desktop's browser: xdg-open (the xdg-utils package, which the project's
// install script brings) started directly, the address its one argument, no shell in between.
//
// SDL_OpenURL does the same but reports success even when xdg-open is missing or fails (it does not wait
// for the program it starts), so a dead link button would fail in silence. Here a failed launch is logged:
// at once when the program cannot be started, and after it ends with a failure status (no browser, no
// handler for the address) at the next frame. The game never waits for the browser.
//
// An engine system the app installs for windowed runs, where it is the engine's URL opener; main thread
// only.

#include <sys/types.h>
#include <string>
#include <vector>

#include "engine/core/SystemRegistry.h"

namespace th {

class Log;

class BrowserLauncher : public EngineSystem {
public:
    // `program`: what opens an address, found on PATH unless it is a path (tests give their own).
    explicit BrowserLauncher(Log& log, std::string program = "xdg-open");
    // Launches still running are left to run; the system reaps them once this process has gone.
    ~BrowserLauncher() override = default;
    BrowserLauncher(const BrowserLauncher&) = delete;
    BrowserLauncher& operator=(const BrowserLauncher&) = delete;

    // Starts the program for `url`. The engine's OpenURL has checked the address already; it is checked
    // again here, so that nothing with a control character can ever reach a program's arguments. False
    // (logged) when it was refused or the program could not be started.
    bool Open(const std::string& url);

    // Collects launches that have ended and logs those that failed. Runs at the start of every frame.
    void Reap();
    void BeginFrame(Scene&) override { Reap(); }

    // Launches not reaped yet (tests).
    size_t Running() const { return running_.size(); }

private:
    Log& log_;
    std::string program_;
    std::vector<pid_t> running_;
};

}  // namespace th

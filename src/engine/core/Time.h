#pragma once
// Frame time and clocks. All in seconds.

#include <cstdint>

namespace th {

struct Time {
    // Seconds since the previous frame, scaled by timeScale. Inside FixedUpdate it is the fixed step.
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    // Length of one physics step (the engine runs as many as the scaled time needs).
    float fixedDeltaTime = 1.0f / 60.0f;
    // 1 = real time, 0 = frozen (no fixed steps, no delayed calls, no routine waits).
    float timeScale = 1;
    // Set while something covers the game (a full-screen ad): frames then advance no game time, as with
    // a time scale of 0, but the game's own timeScale is left as it was. A phone pauses an app in the
    // same way while another screen is in front of it.
    bool paused = false;
    // The game clock: scaled seconds since the engine started (not since the scene loaded).
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    // How far the frame has run past the last fixed step, in steps (0 to 1): drawing blends the poses of
    // the last two steps by it.
    float fixedStepFraction = 0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace th

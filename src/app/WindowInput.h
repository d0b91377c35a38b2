#pragma once
// Turns SDL events into the engine's input: mouse and touch as the pointer (pixels, origin bottom-left,
// y upward), keyboard and gamepad as the axes "Horizontal" and "Vertical" (arrows, WASD, left stick,
// triggers), "Mouse X" (this frame's horizontal movement of the mouse or of the first finger on the
// screen, so that a touch drag spins and orbits what a mouse drag does), the button "Fire1" (left Ctrl,
// gamepad A) and the keys "Space", "LeftShift", "Escape", "C" and "V" (camera views; gamepad Y and X), and
// typed text into the focused text input.

#include <map>

#include <SDL.h>

#include "engine/core/Engine.h"

namespace th {

class WindowInput {
public:
    explicit WindowInput(Engine& engine) : engine_(engine) {}
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // `drawable` and `window` sizes map window coordinates to drawable pixels.
    void SetSizes(Vec2 drawable, Vec2 window);
    void Handle(const SDL_Event& event);
    // After the frame's events: writes the axes combined from every device.
    void EndEvents();

    // Mouse X units per pixel of movement.
    static constexpr float kMouseXPerPixel = 0.1f;

private:
    Vec2 ToPixels(float windowX, float windowY) const;
    void Key(SDL_Keycode key, bool down);
    float Stick(SDL_GameControllerAxis axis) const;

    Engine& engine_;
    Vec2 drawable_{1280, 720};
    Vec2 window_{1280, 720};
    std::map<SDL_Keycode, bool> held_;
    float mouseDx_ = 0;
    // The finger that works as the pointer and moves "Mouse X"; further fingers are ignored.
    SDL_FingerID primaryFinger_ = 0;
    bool fingerDown_ = false;
    float lastHorizontal_ = 0, lastVertical_ = 0, lastMouseX_ = 0;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace th

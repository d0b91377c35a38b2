#pragma once
// Input state as the game reads it: named axes, keys, pointer buttons and position. Devices (window,
// gamepad) and the scenario runner write it; pointer events are queued for the UI dispatcher.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace th {

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Move;
    Vec2 position;  // pixels, origin bottom-left, y upward
    int button = 0;
};

class Input {
public:
    // Named axes, -1..1 ("Horizontal", "Vertical") or a per-frame delta ("Mouse X").
    float GetAxis(std::string_view name) const;
    void SetAxis(std::string_view name, float value);
    // Named keys ("LeftShift", "Space", "Escape", ...) and buttons ("Fire1").
    bool GetKey(std::string_view name) const;
    bool GetKeyDown(std::string_view name) const;
    void SetKey(std::string_view name, bool down);
    bool GetButton(std::string_view name) const { return GetKey(name); }
    // True in the frame in which the button went down (a touch button pressed, a key struck).
    bool GetButtonDown(std::string_view name) const { return GetKeyDown(name); }

    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vec2 pointerPosition() const { return pointerPosition_; }

    // Devices and scripts report the pointer through these; the UI dispatcher consumes the queue during
    // the frame, and EndFrame drops whatever nobody took.
    void PointerDown(Vec2 pos, int button = 0);
    void PointerMove(Vec2 pos);
    void PointerUp(Vec2 pos, int button = 0);
    std::vector<PointerEvent> TakePointerEvents();
    // Puts events back at the front of the queue, for the widgets: an overlay that takes the events first
    // returns those it does not want.
    void ReturnPointerEvents(std::vector<PointerEvent> events);

    // While blocked (a full-screen ad covers the game) the game reads no input: axes read 0, keys and
    // pointer buttons read up, and scripted presses do nothing. Devices keep writing, so what is held when
    // the block ends reads as held. Whatever covers the game reads its own keys with KeyDownUnblocked.
    void SetBlocked(bool blocked) { blocked_ = blocked; }
    bool blocked() const { return blocked_; }
    bool KeyDownUnblocked(std::string_view name) const;

    // Screen size in pixels, for layout and pointer mapping.
    Vec2 screenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 s) { screenSize_ = s; }

    // Called by the engine at the start of each frame: clears the per-frame edges of the last frame.
    void BeginFrame();
    // Called at the end of each frame. Axes keep their values until their source changes them.
    void EndFrame();

private:
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, bool, std::less<>> keys_;
    std::map<std::string, bool, std::less<>> keysDownThisFrame_;
    bool buttons_[3] = {false, false, false};
    bool buttonsDown_[3] = {false, false, false};
    bool buttonsUp_[3] = {false, false, false};
    bool pendingDown_[3] = {false, false, false};
    bool pendingUp_[3] = {false, false, false};
    Vec2 pointerPosition_;
    Vec2 lastPointerPosition_;
    bool pointerMoved_ = false;
    Vec2 screenSize_{1280, 720};
    std::vector<PointerEvent> events_;
    bool blocked_ = false;
};

}  // namespace th

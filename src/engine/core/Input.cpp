/*
 * Stores what devices report and answers the game's reads. Pointer button changes wait in pending
 * flags until BeginFrame turns them into that frame's edges, while keys, axes and the pointer
 * position change at once. Pointer events also enter a queue that is taken out whole.
 */
#include "engine/core/Input.h"

namespace th {

float Input::GetAxis(std::string_view name) const {
    if (blocked_) return 0.0f;
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::SetAxis(std::string_view name, float value) {
    auto it = axes_.find(name);
    if (it == axes_.end())
        axes_.emplace(std::string(name), value);
    else
        it->second = value;
}

bool Input::GetKey(std::string_view name) const {
    if (blocked_) return false;
    auto it = keys_.find(name);
    return it != keys_.end() && it->second;
}

bool Input::GetKeyDown(std::string_view name) const {
    return !blocked_ && KeyDownUnblocked(name);
}

bool Input::KeyDownUnblocked(std::string_view name) const {
    auto it = keysDownThisFrame_.find(name);
    return it != keysDownThisFrame_.end() && it->second;
}

void Input::SetKey(std::string_view name, bool down) {
    auto held = keys_.find(name);
    bool was = held != keys_.end() && held->second;
    keys_[std::string(name)] = down;
    // Only a change from up to down makes an edge, so a device repeating "down" for a held key
    // does not strike it again.
    if (down && !was) keysDownThisFrame_[std::string(name)] = true;
}

bool Input::GetMouseButton(int b) const {
    return !blocked_ && b >= 0 && b < 3 && buttons_[b];
}
bool Input::GetMouseButtonDown(int b) const {
    return !blocked_ && b >= 0 && b < 3 && buttonsDown_[b];
}
bool Input::GetMouseButtonUp(int b) const {
    return !blocked_ && b >= 0 && b < 3 && buttonsUp_[b];
}

void Input::PointerDown(Vec2 pos, int button) {
    pointerPosition_ = pos;
    // Buttons outside 0 to 2 have no state here, but their event is still queued.
    if (button >= 0 && button < 3) pendingDown_[button] = true;
    events_.push_back({PointerEvent::Kind::Down, pos, button});
}

void Input::PointerMove(Vec2 pos) {
    pointerPosition_ = pos;
    pointerMoved_ = true;
    events_.push_back({PointerEvent::Kind::Move, pos, 0});
}

void Input::PointerUp(Vec2 pos, int button) {
    pointerPosition_ = pos;
    if (button >= 0 && button < 3) pendingUp_[button] = true;
    events_.push_back({PointerEvent::Kind::Up, pos, button});
}

std::vector<PointerEvent> Input::TakePointerEvents() {
    std::vector<PointerEvent> out;
    out.swap(events_);
    return out;
}

void Input::ReturnPointerEvents(std::vector<PointerEvent> events) {
    // Older events go first: returning A, B after C has arrived leaves A, B, C.
    events.insert(events.end(), events_.begin(), events_.end());
    events_.swap(events);
}

void Input::BeginFrame() {
    for (int b = 0; b < 3; ++b) {
        buttonsDown_[b] = pendingDown_[b];
        buttonsUp_[b] = pendingUp_[b];
        if (pendingDown_[b]) buttons_[b] = true;
        // The release is applied last, so a press and release between two frames read as down and
        // up in this frame but not as held.
        if (pendingUp_[b]) buttons_[b] = false;
        pendingDown_[b] = pendingUp_[b] = false;
    }
}

void Input::EndFrame() {
    // Pointer events are dispatched during the frame; in a scene without widgets nobody takes them, and
    // they must not pile up (or reach the next scene late).
    events_.clear();
    // Cleared here rather than in BeginFrame, so a key struck between frames still reads as down
    // in the next one.
    keysDownThisFrame_.clear();
    lastPointerPosition_ = pointerPosition_;
    pointerMoved_ = false;
}

}  // namespace th

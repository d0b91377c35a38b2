/*
 * Translates SDL events into the engine's input state in two stages. Handle passes pointer, button
 * and key events on at once, while held keys, mouse travel and open gamepads are only recorded in
 * members. EndEvents then combines those records into the three axes, so it must run once after
 * the frame's events have been handled. SetSizes has to be current before pointer events arrive,
 * because positions are scaled and flipped with the sizes it stores.
 */
#include "app/WindowInput.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/InputField.h"

namespace th {

namespace {

// Stick travel that reads as no input.
constexpr float kDeadZone = 0.18f;

// Returns the first focused text input in the scene, or null when there is no scene or nothing has
// focus. It searches the scene on every call, so no pointer is kept that a scene change could
// leave dangling.
InputField* FocusedField(Engine& engine) {
    if (!engine.scene()) return nullptr;
    for (InputField* f : engine.scene()->FindObjectsOfType<InputField>())
        if (f->isFocused()) return f;
    return nullptr;
}

}  // namespace

WindowInput::~WindowInput() {
    // Only pads still connected are left here, since Handle closes and erases a pad when it is
    // unplugged.
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void WindowInput::SetSizes(Vec2 drawable, Vec2 window) {
    drawable_ = drawable;
    window_ = window;
}

// Scales window points to drawable pixels and flips y to a bottom-left origin. With a 1280x720
// window and a 2560x1440 drawable, (100, 180) becomes (200, 1080). A window size of zero falls
// back to a scale of 1, which avoids dividing by zero.
Vec2 WindowInput::ToPixels(float x, float y) const {
    float sx = window_.x > 0 ? drawable_.x / window_.x : 1, sy = window_.y > 0 ? drawable_.y / window_.y : 1;
    return {x * sx, drawable_.y - y * sy};
}

void WindowInput::Key(SDL_Keycode key, bool down) {
    // Every key is recorded, also those the switch ignores: the arrows and WASD reach the game
    // only through this map, in EndEvents.
    held_[key] = down;
    Input& in = engine_.input();
    switch (key) {
        case SDLK_SPACE:
            in.SetKey("Space", down);
            break;
        case SDLK_LSHIFT:
            in.SetKey("LeftShift", down);
            break;
        case SDLK_ESCAPE:
            in.SetKey("Escape", down);
            break;
        case SDLK_LCTRL:
            in.SetKey("Fire1", down);
            break;
        case SDLK_c:
            in.SetKey("C", down);
            break;
        case SDLK_v:
            in.SetKey("V", down);
            break;
        case SDLK_l:
            in.SetKey("L", down);
            break;
        case SDLK_h:
            in.SetKey("H", down);
            break;
        case SDLK_p:
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            in.SetKey("Return", down);
            break;
        case SDLK_BACKSPACE:
            in.SetKey("Back", down);
            break;
        default:
            break;
    }
}

// The pad pushed furthest wins, whatever its sign, so an idle second pad does not cancel the one
// in use. A raw 5000 gives about 0.15 and reads as 0. Values beyond the dead zone are not
// rescaled, so output starts at about 0.18.
float WindowInput::Stick(SDL_GameControllerAxis axis) const {
    float best = 0;
    for (const auto& [id, pad] : pads_) {
        float v = float(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    if (std::fabs(best) < kDeadZone) return 0;
    // The raw range reaches -32768, which divides to slightly below -1.
    return Clamp(best, -1, 1);
}

void WindowInput::Handle(const SDL_Event& ev) {
    Input& in = engine_.input();
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
            int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            Vec2 p = ToPixels(float(ev.button.x), float(ev.button.y));
            if (ev.type == SDL_MOUSEBUTTONDOWN)
                in.PointerDown(p, b);
            else
                in.PointerUp(p, b);
            break;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            in.PointerMove(ToPixels(float(ev.motion.x), float(ev.motion.y)));
            // Several motion events can arrive in one frame, so their travel is summed until
            // EndEvents consumes it.
            mouseDx_ += float(ev.motion.xrel);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch coordinates are fractions of the window, from the top-left.
            Vec2 p{ev.tfinger.x * drawable_.x, (1 - ev.tfinger.y) * drawable_.y};
            if (ev.type == SDL_FINGERDOWN && !fingerDown_) {
                fingerDown_ = true;
                primaryFinger_ = ev.tfinger.fingerId;
            }
            // Computed after the claim above, so a finger's own down event already counts as
            // primary. A finger landing later does not take over while the first is still down.
            bool primary = fingerDown_ && ev.tfinger.fingerId == primaryFinger_;
            if (ev.type == SDL_FINGERDOWN) {
                in.PointerDown(p, 0);
            } else if (ev.type == SDL_FINGERUP) {
                in.PointerUp(p, 0);
                if (primary) fingerDown_ = false;
            } else {
                in.PointerMove(p);
                // In the same units as the mouse's movement (window points), so a drag across the
                // screen turns things as far whether it is made with a finger or the mouse.
                if (primary) mouseDx_ += ev.tfinger.dx * window_.x;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = ev.type == SDL_KEYDOWN;
            // Only presses are withheld from the game. Releases still reach Key, so a key held
            // when the field gained focus does not stay stuck down.
            if (InputField* f = FocusedField(engine_); f && down) {
                // A focused text input takes editing keys instead of the game.
                if (ev.key.keysym.sym == SDLK_BACKSPACE) f->DeleteBackward();
                if (ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER)
                    f->DeactivateInputField();
                break;
            }
            // Auto-repeats are dropped for the game, but they do reach the focused field above, so
            // holding Backspace keeps deleting.
            if (ev.key.repeat == 0) Key(ev.key.keysym.sym, down);
            break;
        }
        case SDL_TEXTINPUT:
            if (InputField* f = FocusedField(engine_)) f->InsertText(ev.text.text);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // On arrival `which` is a device index, but on removal it is an instance id. The map
            // is therefore keyed by instance id, so the removal case can find the pad.
            if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which))
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(ev.cdevice.which);
            if (it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
            switch (ev.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    in.SetKey("Return", down);
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    // The handbrake on the road, back in the menu.
                    in.SetKey("Space", down);
                    in.SetKey("Back", down);
                    break;
                case SDL_CONTROLLER_BUTTON_Y:
                    in.SetKey("C", down);
                    break;
                case SDL_CONTROLLER_BUTTON_X:
                    in.SetKey("L", down);
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                    in.SetKey("Escape", down);
                    break;
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
                    // Runs in free roam and fires the blaster on the road. Not A: A parks in the zone, and
                    // one press must not do both.
                    in.SetKey("LeftShift", down);
                    in.SetKey("Fire1", down);
                    break;
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
                    in.SetKey("H", down);
                    break;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
}

void WindowInput::EndEvents() {
    auto held = [&](SDL_Keycode k) { return held_.count(k) && held_[k] ? 1.0f : 0.0f; };
    float h = held(SDLK_RIGHT) + held(SDLK_d) - held(SDLK_LEFT) - held(SDLK_a);
    float v = held(SDLK_UP) + held(SDLK_w) - held(SDLK_DOWN) - held(SDLK_s);
    // The stick counts only when the keys sum to zero, which includes two opposite keys held
    // together.
    if (h == 0) h = Stick(SDL_CONTROLLER_AXIS_LEFTX);
    if (v == 0) {
        // Right trigger drives, left trigger brakes and reverses; the stick works too.
        float triggers = Stick(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - Stick(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        // SDL's stick y grows downwards, hence the minus sign. Triggers at 0.8 right and 0.3 left
        // give 0.5, and the stick is then not read.
        v = triggers != 0 ? triggers : -Stick(SDL_CONTROLLER_AXIS_LEFTY);
    }
    float look = mouseDx_ * kMouseXPerPixel;
    if (look == 0) look = Stick(SDL_CONTROLLER_AXIS_RIGHTX);
    // Cleared each frame, so a frame without movement yields 0 instead of repeating the last turn.
    // 30 points of travel give a look of 3, which is not clamped like the other two axes.
    mouseDx_ = 0;
    // Devices write an axis only when what they report changes, so that a script or the autopilot can
    // hold an axis while nobody touches the keys.
    Input& in = engine_.input();
    auto write = [&](const char* name, float value, float& last) {
        // The last values start at 0, so an untouched device writes nothing, and letting go writes
        // a single 0.
        if (value != last) in.SetAxis(name, value);
        last = value;
    };
    write("Horizontal", Clamp(h, -1, 1), lastHorizontal_);
    write("Vertical", Clamp(v, -1, 1), lastVertical_);
    write("Mouse X", look, lastMouseX_);
}

}  // namespace th

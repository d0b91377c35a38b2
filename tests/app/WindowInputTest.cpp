// The window's devices as the engine's input: a touch drag moves "Mouse X" as a mouse drag across the
// same distance does; each gamepad button holds the names it stands for, and no other.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/WindowInput.h"

namespace th {
namespace {

SDL_Event MouseMotion(int xrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;
    e.motion.x = 640;
    e.motion.xrel = xrel;
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float dx) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = 0.5f;
    e.tfinger.dx = dx;
    return e;
}

struct DragCase {
    const char* name;
    std::vector<SDL_Event> events;
    float mouseX;  // after the frame's events
};

TEST(WindowInputTest, TouchAndMouseDragsMoveMouseXAlike) {
    // The window is 1280 points wide: a finger moving 1/32 of it travels 40 points.
    const DragCase cases[] = {
        {"mouse 40 points right", {MouseMotion(40)}, 40 * WindowInput::kMouseXPerPixel},
        {"finger 40 points right",
         {Finger(SDL_FINGERDOWN, 7, 0.5f, 0), Finger(SDL_FINGERMOTION, 7, 0.5f + 1 / 32.0f, 1 / 32.0f)},
         40 * WindowInput::kMouseXPerPixel},
        {"finger 40 points left",
         {Finger(SDL_FINGERDOWN, 7, 0.5f, 0), Finger(SDL_FINGERMOTION, 7, 0.5f - 1 / 32.0f, -1 / 32.0f)},
         -40 * WindowInput::kMouseXPerPixel},
        {"a second finger does not add its movement",
         {Finger(SDL_FINGERDOWN, 7, 0.5f, 0), Finger(SDL_FINGERDOWN, 8, 0.2f, 0),
          Finger(SDL_FINGERMOTION, 8, 0.3f, 0.1f), Finger(SDL_FINGERMOTION, 7, 0.5f + 1 / 32.0f, 1 / 32.0f)},
         40 * WindowInput::kMouseXPerPixel},
        {"a lifted first finger hands over to the next touch",
         {Finger(SDL_FINGERDOWN, 7, 0.5f, 0), Finger(SDL_FINGERUP, 7, 0.5f, 0),
          Finger(SDL_FINGERDOWN, 9, 0.5f, 0), Finger(SDL_FINGERMOTION, 9, 0.5f + 1 / 32.0f, 1 / 32.0f)},
         40 * WindowInput::kMouseXPerPixel},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        WindowInput input(engine);
        input.SetSizes({1280, 720}, {1280, 720});
        for (const SDL_Event& e : c.events) input.Handle(e);
        input.EndEvents();
        EXPECT_FLOAT_EQ(engine.input().GetAxis("Mouse X"), c.mouseX);
        // The axis is this frame's movement: a frame without movement reads 0.
        input.EndEvents();
        EXPECT_EQ(engine.input().GetAxis("Mouse X"), 0.0f);
    }
}

SDL_Event PadButton(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

TEST(WindowInputTest, EachPadButtonHoldsItsNamesAndNoOther) {
    const char* const names[] = {"Return", "Fire1", "Space", "Back", "C", "L", "Escape", "LeftShift", "H"};
    struct PadCase {
        Uint8 button;
        std::vector<std::string> held;
    };
    // A parks and takes the result panels' buttons; the blaster is on the left shoulder, since a press
    // of A in the zone must not fire it as well.
    const PadCase cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {"Return"}},
        {SDL_CONTROLLER_BUTTON_B, {"Space", "Back"}},
        {SDL_CONTROLLER_BUTTON_Y, {"C"}},
        {SDL_CONTROLLER_BUTTON_X, {"L"}},
        {SDL_CONTROLLER_BUTTON_START, {"Escape"}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {"LeftShift", "Fire1"}},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {"H"}},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(SDL_GameControllerButton(c.button)));
        Engine engine;
        WindowInput input(engine);
        input.Handle(PadButton(c.button, true));
        input.EndEvents();
        for (const char* name : names) {
            const bool wanted = std::find(c.held.begin(), c.held.end(), name) != c.held.end();
            EXPECT_EQ(engine.input().GetKey(name), wanted) << name;
        }
        input.Handle(PadButton(c.button, false));
        input.EndEvents();
        for (const char* name : names) EXPECT_FALSE(engine.input().GetKey(name)) << name << " after release";
    }
}

}  // namespace
}  // namespace th

#pragma once
// A key that presses an on-screen button, for keyboards and gamepads: when `key` goes down, the first of
// `buttons` that can be pressed now (its entity active, the button interactable) is clicked as a pointer
// would click it. One list serves a key whose meaning follows the screen: Escape resumes a paused run
// and pauses a running one, goes back from a sub-panel of the menu.
//
// Key names are the engine input's ("Escape", "Return", "L", ...; a gamepad's buttons set the same names).

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class KeyShortcut : public Component {
public:
    std::string key;
    // In order of preference.
    std::vector<Ref<Entity>> buttons;

    void Update() override;

    static void Register(TypeRegistry& types);
};

}  // namespace th

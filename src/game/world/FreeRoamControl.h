#pragma once
// The free-roam scene's controls besides the hover walker: dragging across the screen turns the walker
// (put the component on a full-screen PointerArea below the other controls), and the back button or
// Escape (gamepad Start) goes back to the menu with its loading screen.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class FreeRoamControl : public Component {
public:
    // The entity turned by a drag (the walker).
    Ref<Entity> walker;
    // Degrees of turn per pixel dragged to the side.
    float degreesPerPixel = 0.25f;

    void OnPointerDrag(const PointerEventData& data) override;
    void Update() override;
    // Back to the menu.
    void Geri();

    static void Register(TypeRegistry& types);
};

}  // namespace th

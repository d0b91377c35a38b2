#pragma once
// An on-screen control held down by a finger (gas, brake, handbrake, left, right). Put it on the control's
// entity; the UI dispatcher delivers the pointer presses and releases.

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class PedalButton : public Component {
public:
    bool pressed() const { return pressed_; }
    void SetPressed(bool p) { pressed_ = p; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    // A hidden control cannot be held.
    void OnDisable() override { pressed_ = false; }

    static void Register(TypeRegistry& types);

private:
    bool pressed_ = false;
};

}  // namespace th

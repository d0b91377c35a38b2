#pragma once
// An on-screen control that holds a named input button ("Fire1") down while a finger is on it, as the
// key or gamepad button bound to the same name does, so game code reads one input whatever the device.
// A tap from a script (PressButton) holds it for the coming frame only.

#include <string>

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class InputButton : public Component {
public:
    // The input button it holds.
    std::string button = "Fire1";

    bool pressed() const { return pressed_; }
    // Down for the next frame's Update, released again after it.
    void Tap();

    bool TakesPointer() const override { return true; }
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void LateUpdate() override;
    // A hidden control cannot be held.
    void OnDisable() override;

    static void Register(TypeRegistry& types);

private:
    void Set(bool down);
    bool pressed_ = false;
    bool tapped_ = false;
};

}  // namespace th

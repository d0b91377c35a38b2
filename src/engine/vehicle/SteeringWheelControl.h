#pragma once
// The on-screen steering wheel: dragging it sideways turns it (right turns it clockwise), letting go
// returns it to the middle. The widget's entity turns with it about the screen's z axis.

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class SteeringWheelControl : public Component {
public:
    // Turn of the wheel at full lock either way, degrees.
    float maxAngle = 180;
    // Turn per pixel of sideways drag, degrees.
    float degreesPerPixel = 0.6f;
    // How fast it turns back once released, degrees per second.
    float returnSpeed = 360;

    // -1 (full left) to 1 (full right).
    float value() const;
    float angle() const { return angle_; }
    bool held() const { return held_; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerDrag(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnDisable() override { held_ = false; }
    void Update() override;

    static void Register(TypeRegistry& types);

private:
    float angle_ = 0;
    bool held_ = false;
};

}  // namespace th

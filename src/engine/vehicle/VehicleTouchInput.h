#pragma once
// The run's touch driving controls, on the HUD. When the mission starts it reads the saved "ControlMode"
// once: "Buttons" steers with the left and right buttons (their group shown, the wheel group hidden);
// "Accel" steers by tilting the device (the wheel group hidden); anything else, "Str" included, steers
// with the on-screen wheel (its group shown). The steering-button group is hidden unless "Buttons" is
// chosen. The pedals work in every mode.
//
// Tilt comes from the input axis "AccelerationX": the device's sideways acceleration in g (right
// positive), which the window sets where the device has an accelerometer.

#include <string>

#include "engine/core/Component.h"

namespace th {

class PedalButton;
class SteeringWheelControl;
class TypeRegistry;

class VehicleTouchInput : public Component {
public:
    enum class Mode { Buttons, Tilt, Wheel };

    Ref<Entity> wheelGroup;
    Ref<Entity> buttonGroup;
    Ref<SteeringWheelControl> steeringWheel;
    Ref<PedalButton> leftButton;
    Ref<PedalButton> rightButton;
    Ref<PedalButton> gasPedal;
    Ref<PedalButton> brakePedal;
    Ref<PedalButton> handbrakeButton;
    // Steering per g of sideways tilt.
    float tiltSensitivity = 2.5f;

    Mode mode() const { return mode_; }
    // Gas minus brake, -1 to 1 (the "Vertical" axis's meaning).
    float vertical() const;
    // -1 (left) to 1 (right).
    float steer() const;
    bool handbrake() const;

    void Start() override;

    static void Register(TypeRegistry& types);

private:
    Mode mode_ = Mode::Wheel;
    std::string modeName_;
};

}  // namespace th

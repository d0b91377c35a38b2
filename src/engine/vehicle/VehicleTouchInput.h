#pragma once
// The run's touch driving controls, on the HUD. When they start they read the saved steering mode once,
// under the store key the engine's SteeringModeTable names (the game installs it): button steering steers
// with the left and right buttons (their group shown, the wheel group hidden); tilt steers by tilting the
// device (the wheel group hidden); the wheel steers with the on-screen wheel (its group shown). A saved
// value the table does not name, or no table at all, picks its fallback (the wheel without a table). The
// steering-button group is hidden unless button steering is chosen. The pedals work in every mode.
//
// Tilt comes from the input axis "AccelerationX": the device's sideways acceleration in g (right
// positive), which the window sets where the device has an accelerometer.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SystemRegistry.h"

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

// Where the touch controls find the player's steering mode: the store key and the saved value of each
// mode. An engine system the app installs (engine().systems()); the engine itself knows no key.
struct SteeringModeTable : public EngineSystem {
    std::string key;
    std::vector<std::pair<std::string, VehicleTouchInput::Mode>> values;
    // The mode for a saved value not listed (an empty or unknown one).
    VehicleTouchInput::Mode fallback = VehicleTouchInput::Mode::Wheel;

    VehicleTouchInput::Mode ModeFor(const std::string& saved) const;
};

}  // namespace th

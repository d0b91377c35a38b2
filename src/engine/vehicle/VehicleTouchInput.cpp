/*
 * Turns on-screen buttons, the steering wheel or device tilt into the same -1 to 1 values as the
 * input axes. Start settles the steering mode and shows the matching group; the getters then read
 * the controls afresh on each call, so a change to the saved mode waits for the next Start.
 */
#include "engine/vehicle/VehicleTouchInput.h"

#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "engine/vehicle/PedalButton.h"
#include "engine/vehicle/SteeringWheelControl.h"

namespace th {

namespace {
// A missing button counts as released, so a layout may leave controls unassigned.
float Held(const Ref<PedalButton>& b) {
    return b && b->pressed() ? 1.0f : 0.0f;
}
}  // namespace

// Compares exactly and in list order; the first of duplicate values wins.
VehicleTouchInput::Mode SteeringModeTable::ModeFor(const std::string& saved) const {
    for (const auto& [value, mode] : values)
        if (value == saved) return mode;
    return fallback;
}

void VehicleTouchInput::Start() {
    if (const auto* table = engine().systems().Find<SteeringModeTable>(); table && !table->key.empty()) {
        modeName_ = PrefStore::Of(engine()).GetString(table->key);
        mode_ = table->ModeFor(modeName_);
    } else {
        modeName_.clear();
        mode_ = Mode::Wheel;
    }
    if (Entity* w = wheelGroup.Get()) w->SetActive(mode_ == Mode::Wheel);
    if (Entity* b = buttonGroup.Get()) b->SetActive(mode_ == Mode::Buttons);
}

float VehicleTouchInput::vertical() const {
    // Both pedals held give 0, which the truck treats as no pedal at all.
    return Held(gasPedal) - Held(brakePedal);
}

float VehicleTouchInput::steer() const {
    switch (mode_) {
        case Mode::Buttons:
            return Held(rightButton) - Held(leftButton);
        case Mode::Tilt:
            // At a sensitivity of 2.5, 0.2 g steers by half and 0.4 g reaches full lock.
            return Clamp(engine().input().GetAxis("AccelerationX") * tiltSensitivity, -1, 1);
        case Mode::Wheel:
            return steeringWheel ? steeringWheel->value() : 0.0f;
    }
    return 0;
}

bool VehicleTouchInput::handbrake() const {
    return Held(handbrakeButton) > 0;
}

void VehicleTouchInput::Register(TypeRegistry& types) {
    types
        .Register<VehicleTouchInput>("VehicleTouchInput")
        // The truck takes its touch steering from the scene's one.
        .SingleInScene()
        .Field("wheelGroup", &VehicleTouchInput::wheelGroup)
        .Field("buttonGroup", &VehicleTouchInput::buttonGroup)
        .Field("steeringWheel", &VehicleTouchInput::steeringWheel)
        .Field("leftButton", &VehicleTouchInput::leftButton)
        .Field("rightButton", &VehicleTouchInput::rightButton)
        .Field("gasPedal", &VehicleTouchInput::gasPedal)
        .Field("brakePedal", &VehicleTouchInput::brakePedal)
        .Field("handbrakeButton", &VehicleTouchInput::handbrakeButton)
        .Field("tiltSensitivity", &VehicleTouchInput::tiltSensitivity)
        .State("mode", &VehicleTouchInput::modeName_);
}

}  // namespace th

#pragma once
// The game's steering modes as the run's touch controls read them: the key the settings panel saves the
// mode under and the value of each mode. Any other value, the empty one included, steers with the wheel.

#include "engine/vehicle/VehicleTouchInput.h"

namespace th {

SteeringModeTable GameSteeringModes();

}  // namespace th

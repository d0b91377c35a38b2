/*
 * Ties the saved strings to the engine's steering modes: "Accel" steers by tilt, for example, and
 * an unlisted string ends at the fallback.
 */
#include "game/state/SteeringModes.h"

#include "game/state/Keys.h"

namespace th {

SteeringModeTable GameSteeringModes() {
    using Mode = VehicleTouchInput::Mode;
    SteeringModeTable t;
    t.key = keys::kControlMode;
    t.values = {{controlmodes::kButtons, Mode::Buttons},
                {controlmodes::kAccel, Mode::Tilt},
                {controlmodes::kStr, Mode::Wheel}};
    t.fallback = Mode::Wheel;
    return t;
}

}  // namespace th

/*
 * Passes one TypeRegistry to the static Register of each vehicle component in turn, leaving names
 * and fields to those classes; a component added to the package needs its own call in this list.
 */
#include "engine/vehicle/VehicleTypes.h"

#include "engine/vehicle/CargoBed.h"
#include "engine/vehicle/PedalButton.h"
#include "engine/vehicle/SteeringWheelControl.h"
#include "engine/vehicle/TrailerController.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleTouchInput.h"
#include "engine/vehicle/VehicleWheel.h"

namespace th {

void RegisterVehicleTypes(TypeRegistry& types) {
    VehicleWheel::Register(types);
    VehicleController::Register(types);
    TrailerController::Register(types);
    CargoBed::Register(types);
    PedalButton::Register(types);
    SteeringWheelControl::Register(types);
    VehicleTouchInput::Register(types);
}

}  // namespace th

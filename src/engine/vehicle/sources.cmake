# Sources of src/engine/vehicle
list(APPEND ENGINE_SOURCES
  vehicle/CargoBed.cpp
  vehicle/Drivetrain.cpp
  vehicle/PedalButton.cpp
  vehicle/SteeringWheelControl.cpp
  vehicle/TrailerController.cpp
  vehicle/VehicleController.cpp
  vehicle/VehicleTouchInput.cpp
  vehicle/VehicleTypes.cpp
  vehicle/VehicleWheel.cpp
)

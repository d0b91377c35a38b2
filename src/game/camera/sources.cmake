# Sources of src/game/camera
list(APPEND GAME_SOURCES
  camera/CameraMount.cpp
  camera/CameraRigFields.cpp
  camera/CameraShakeRelay.cpp
  camera/CameraSpawnEvent.cpp
  camera/CameraViewControl.cpp
  camera/Halvor_Camera2.cpp
  camera/Halvor_MobileUIDrag2.cpp
  camera/RigSteps.cpp
  camera/SimpleLookAt.cpp
  camera/TruckCam.cpp
)

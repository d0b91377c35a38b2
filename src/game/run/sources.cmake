# Sources of src/game/run
list(APPEND GAME_SOURCES
  run/CanvasControl.cpp
  run/DeliveryMarker.cpp
  run/CarLight.cpp
  run/Finish.cpp
  run/MapManager.cpp
  run/MiniMap.cpp
  run/MissionRoute.cpp
  run/RainFallow.cpp
  run/RunGauges.cpp
  run/RunOutcome.cpp
  run/TruckSounds.cpp
  run/Woods.cpp
  run/toRotate.cpp
  run/waterGameOver.cpp
)

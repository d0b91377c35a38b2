# Sources of src/game/run
list(APPEND GAME_SOURCES
  run/CarLight.cpp
  run/MapManager.cpp
  run/MiniMap.cpp
  run/RainFallow.cpp
)

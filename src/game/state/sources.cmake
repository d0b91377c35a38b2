# Sources of src/game/state
list(APPEND GAME_SOURCES
  state/SteeringModes.cpp
  state/SettingKeys.cpp
)

# Sources of src/game/menu
list(APPEND GAME_SOURCES
  menu/Loading.cpp
)

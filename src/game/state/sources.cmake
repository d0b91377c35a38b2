# Sources of src/game/state (constants only so far)
list(APPEND GAME_SOURCES
)

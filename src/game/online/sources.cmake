# Sources of src/game/online
list(APPEND GAME_SOURCES
  online/CmpnyDrvr.cpp
  online/EnterCompInput.cpp
  online/RegistrationService.cpp
)

# Sources of src/game/online
list(APPEND GAME_SOURCES
  online/CmpnyDrvr.cpp
  online/EnterCompInput.cpp
  online/PellumNotificationController.cpp
  online/RegistrationService.cpp
)

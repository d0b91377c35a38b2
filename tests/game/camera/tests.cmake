timberhaul_test(test_game_camera
  ${CMAKE_CURRENT_LIST_DIR}/CameraSpawnEventTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Halvor_Camera2Test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Halvor_MobileUIDrag2Test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RigStepsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimpleLookAtTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TruckCamTest.cpp
)

timberhaul_test(test_game_camera LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CameraMountTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraShakeRelayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChaseFramingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraSpawnEventTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraViewControlTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Halvor_Camera2Test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Halvor_MobileUIDrag2Test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LensJudderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RigInMissionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RigStepsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimpleLookAtTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopViewTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TruckCamTest.cpp
)

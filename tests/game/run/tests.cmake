timberhaul_test(test_game_run LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CanvasControlTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZonesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LightsRainMiniMapTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RunEndTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneRulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WayFindingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TruckSoundsTest.cpp
)

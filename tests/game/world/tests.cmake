timberhaul_test(test_game_world LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TreeExplosionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerrainQualityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpawnInAreaTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SurfaceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MoversTest.cpp
)
target_compile_definitions(test_game_world PRIVATE TIMBERHAUL_GAME_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")

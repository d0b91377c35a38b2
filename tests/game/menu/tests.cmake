timberhaul_test(test_game_menu LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GarageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BootTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinksTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuSceneTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TruckModelsTest.cpp
)
target_include_directories(test_game_menu PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
target_compile_definitions(test_game_menu PRIVATE TIMBERHAUL_GAME_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")

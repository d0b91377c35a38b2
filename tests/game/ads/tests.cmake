timberhaul_test(test_game_ads LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AdsManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AdUnitsTest.cpp
)
target_include_directories(test_game_ads PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../.. ${CMAKE_CURRENT_LIST_DIR}/../../engine/ads)
target_compile_definitions(test_game_ads PRIVATE TIMBERHAUL_GAME_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
target_link_libraries(test_game_ads PRIVATE PkgConfig::HTTPLIB PkgConfig::STB)

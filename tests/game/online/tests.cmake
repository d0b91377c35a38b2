timberhaul_test(test_game_online LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RegistrationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NotificationTest.cpp
)
target_include_directories(test_game_online PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
target_compile_definitions(test_game_online PRIVATE TIMBERHAUL_GAME_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
# The notification tests run the real back end in-process, on a broker they start (tests/support).
target_link_libraries(test_game_online PRIVATE PkgConfig::HTTPLIB th_server)

# The push client against a real Mosquitto broker that the tests start themselves (tests/support).
add_executable(test_engine_push
  ${CMAKE_CURRENT_LIST_DIR}/BrokerAddressTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PushMessageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstallationIdTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PushClientTest.cpp
)
target_link_libraries(test_engine_push PRIVATE engine GTest::gtest GTest::gtest_main)
target_include_directories(test_engine_push PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
gtest_discover_tests(test_engine_push DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

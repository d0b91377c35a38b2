# The push client against a real Mosquitto broker that the tests start themselves (tests/support).
timberhaul_test(test_engine_push LINK th_push SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BrokerAddressTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PushMessageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstallationIdTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PushClientTest.cpp
)
target_include_directories(test_engine_push PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)

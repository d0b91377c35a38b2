# The back end's tests link the server's library only (no game), against a real Mosquitto broker that
# they start themselves (tests/support).
add_executable(test_server
  ${CMAKE_CURRENT_LIST_DIR}/AdsEndpointTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormDataTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerOptionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistrationEndpointTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerCoreTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PushEndpointTest.cpp
)
target_link_libraries(test_server PRIVATE th_server GTest::gtest GTest::gtest_main)
target_include_directories(test_server PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
gtest_discover_tests(test_server DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

timberhaul_test(test_app PROGRAM LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ScenarioRunnerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PointerPickerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowInputTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveNoticeTest.cpp
)
# The window input tests feed SDL events.
target_link_libraries(test_app PRIVATE PkgConfig::SDL2)

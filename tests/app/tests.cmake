timberhaul_test(test_app
  ${CMAKE_CURRENT_LIST_DIR}/ScenarioRunnerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PointerPickerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowInputTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
)

# The game in a real window, driven by scenario scripts.
timberhaul_test(test_e2e_window
  ${CMAKE_CURRENT_LIST_DIR}/WindowedSmokeTest.cpp
)

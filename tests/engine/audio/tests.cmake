timberhaul_test(test_engine_audio
  ${CMAKE_CURRENT_LIST_DIR}/AudioTest.cpp
)

timberhaul_test(test_engine_audio LINK th_audio SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AudioTest.cpp
)

timberhaul_test(test_engine_core LINK th_core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MathTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryTest.cpp
)

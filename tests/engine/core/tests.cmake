# Core alone: these tests link th_core and nothing else of ours (no Bullet, GL, SQLite or curl).
timberhaul_test(test_engine_core LINK th_core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EngineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnumFieldTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonReaderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MathTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OperationCallTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RandomTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneLibraryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneServiceRegistryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SchedulerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemRegistryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransformTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TypeRegistryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebAddressTest.cpp
)

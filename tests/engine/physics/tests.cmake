timberhaul_test(test_engine_physics
  ${CMAKE_CURRENT_LIST_DIR}/PhysicsWorldTest.cpp
)

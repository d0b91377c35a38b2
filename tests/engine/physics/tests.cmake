timberhaul_test(test_engine_physics
  ${CMAKE_CURRENT_LIST_DIR}/PhysicsWorldTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Physics2DTest.cpp
)

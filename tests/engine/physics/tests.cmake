timberhaul_test(test_engine_physics LINK th_physics SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PhysicsWorldTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhysicsWorldStepTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Physics2DTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PartnerPairCacheTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerrainImageTest.cpp
)
# The pair cache test works on Bullet's own cache beside ours.
target_link_libraries(test_engine_physics PRIVATE PkgConfig::BULLET)
add_test(NAME PhysicsPublicHeadersShowNoBullet
         COMMAND ${CMAKE_COMMAND} -DDIR=${PROJECT_SOURCE_DIR}/src/engine/physics
                 -P ${CMAKE_CURRENT_LIST_DIR}/PublicHeaders.cmake)

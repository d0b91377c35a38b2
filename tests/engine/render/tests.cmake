# What can be checked without a GPU: meshes, terrain and tree levels of detail, grass, particles.
timberhaul_test(test_engine_render LINK th_render th_physics SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MeshLibraryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerrainLodTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeCellsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeLodTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GrassFieldTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParticleSimulationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Texture2DTest.cpp
)
# The texture tests write their PNG files with stb_image_write.
target_link_libraries(test_engine_render PRIVATE PkgConfig::STB)

# With a real GL context: offscreen (EGL) when there is no display.
timberhaul_test(test_engine_render_gl LINK th_render th_physics SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RendererGlTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerrainDrawingGlTest.cpp
)

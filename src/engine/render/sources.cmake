# Sources of src/engine/render
list(APPEND ENGINE_SOURCES
  render/Atmosphere.cpp
  render/GlProgram.cpp
  render/GlWindow.cpp
  render/GpuMesh.cpp
  render/GrassField.cpp
  render/Lens.cpp
  render/Light.cpp
  render/Material.cpp
  render/MeshBuilder.cpp
  render/MeshCache.cpp
  render/MeshLibrary.cpp
  render/MeshRenderer.cpp
  render/ParticleEmitter.cpp
  render/ParticleSimulation.cpp
  render/Renderer.cpp
  render/RenderMath.cpp
  render/RenderTarget.cpp
  render/SceneTerrains.cpp
  render/Shaders.cpp
  render/TerrainLod.cpp
  render/TerrainMesh.cpp
  render/TerrainQuality.cpp
  render/TerrainSurface.cpp
  render/TreeLod.cpp
  render/WidgetRenderer.cpp
  render/VegetationRenderer.cpp
)

# Dear ImGui's SDL2 and OpenGL 3 backends ship as sources with the Debian package; they are compiled in
# from there, not copied. The GL backend loads its functions through libepoxy like the rest of the renderer.
set(IMGUI_BACKENDS_DIR /usr/share/doc/libimgui-dev/examples/backends)
list(APPEND ENGINE_SOURCES
  ${IMGUI_BACKENDS_DIR}/imgui_impl_sdl.cpp
  ${IMGUI_BACKENDS_DIR}/imgui_impl_opengl3.cpp
)
set_source_files_properties(${IMGUI_BACKENDS_DIR}/imgui_impl_opengl3.cpp PROPERTIES
  COMPILE_DEFINITIONS IMGUI_IMPL_OPENGL_LOADER_CUSTOM
  COMPILE_OPTIONS "-include;epoxy/gl.h;-w")
set_source_files_properties(${IMGUI_BACKENDS_DIR}/imgui_impl_sdl.cpp PROPERTIES COMPILE_OPTIONS "-w")

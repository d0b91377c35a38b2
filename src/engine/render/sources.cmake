# Sources of src/engine/render
list(APPEND ENGINE_SOURCES
  render/Lens.cpp
  render/Light.cpp
  render/Material.cpp
  render/MeshRenderer.cpp
  render/ParticleEmitter.cpp
)

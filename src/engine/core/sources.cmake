# Sources of src/engine/core
list(APPEND ENGINE_SOURCES
  core/Component.cpp
  core/Engine.cpp
  core/EngineTypes.cpp
  core/Entity.cpp
  core/Input.cpp
  core/Layers.cpp
  core/Log.cpp
  core/MainThreadQueue.cpp
  core/Math.cpp
  core/Random.cpp
  core/Scene.cpp
  core/SceneLibrary.cpp
  core/TextFile.cpp
  core/Scheduler.cpp
  core/Transform.cpp
  core/TypeRegistry.cpp
)

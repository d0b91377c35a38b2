# Sources of src/engine/core
list(APPEND ENGINE_SOURCES
  core/Math.cpp
  core/Log.cpp
)

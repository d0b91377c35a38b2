# Sources of src/engine/audio
list(APPEND ENGINE_SOURCES
  audio/AudioSource.cpp
)

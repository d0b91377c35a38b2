# Sources of src/engine/audio
list(APPEND ENGINE_SOURCES
  audio/AudioClip.cpp
  audio/AudioSource.cpp
  audio/AudioSystem.cpp
  audio/AudioVoice.cpp
)

# Sources of src/engine/net
list(APPEND ENGINE_SOURCES
  net/Url.cpp
  net/HttpClient.cpp
  net/Settings.cpp
)

# Sources of src/engine/net
list(APPEND ENGINE_SOURCES
)

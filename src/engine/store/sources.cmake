# Sources of src/engine/store
list(APPEND ENGINE_SOURCES
)

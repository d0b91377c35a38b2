# Sources of src/engine/ui
list(APPEND ENGINE_SOURCES
)

# Sources of src/engine/store
list(APPEND ENGINE_SOURCES
  store/DataDirectory.cpp
  store/PrefDatabase.cpp
  store/PrefStore.cpp
  store/PrefTable.cpp
)

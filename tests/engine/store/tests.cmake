# A real child process for the crash and damaged-file tests.
add_executable(prefstore_child ${CMAKE_CURRENT_LIST_DIR}/PrefStoreChild.cpp)
target_link_libraries(prefstore_child PRIVATE th_store SQLite::SQLite3)

timberhaul_test(test_engine_store LINK th_store SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StoreTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrefTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrefStoreTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrefStoreFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrefStoreCrashTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrefStoreFaultTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataFolderLockTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataDirectoryTest.cpp
)
# The tests read the file with SQLite directly, to check it independently of the store.
target_link_libraries(test_engine_store PRIVATE SQLite::SQLite3)
target_compile_definitions(test_engine_store PRIVATE PREFSTORE_CHILD="$<TARGET_FILE:prefstore_child>")
add_dependencies(test_engine_store prefstore_child)

# One message through a real Mosquitto broker to many connected subscribers.
add_executable(bench_push ${CMAKE_CURRENT_LIST_DIR}/FanoutBench.cpp)
target_include_directories(bench_push PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_push PRIVATE PkgConfig::MOSQUITTO benchmark::benchmark)

# Tree felling over a million trees, and frames of a 100,000-tree forest in a real GL context.
timberhaul_bench(bench_world LINK th_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorldBench.cpp)
target_compile_definitions(bench_world PRIVATE TIMBERHAUL_BENCH_DATA="${CMAKE_CURRENT_LIST_DIR}/data")

timberhaul_bench(bench_run ${CMAKE_CURRENT_LIST_DIR}/RunBench.cpp)

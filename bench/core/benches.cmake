timberhaul_bench(bench_core ${CMAKE_CURRENT_LIST_DIR}/CoreBench.cpp)

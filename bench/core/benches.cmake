timberhaul_bench(bench_core LINK th_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreBench.cpp)

timberhaul_bench(bench_run LINK th_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/RunBench.cpp)

timberhaul_bench(bench_menu ${CMAKE_CURRENT_LIST_DIR}/MenuBench.cpp)

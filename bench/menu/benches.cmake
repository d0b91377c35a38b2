timberhaul_bench(bench_menu LINK th_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenuBench.cpp)

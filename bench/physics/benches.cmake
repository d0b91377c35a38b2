timberhaul_bench(bench_cargo LINK th_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/CargoSpillBench.cpp)

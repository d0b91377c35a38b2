# Drawing costs in a real GL context (offscreen without a display).
timberhaul_bench(bench_render LINK th_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderBench.cpp)
target_compile_definitions(bench_render PRIVATE TIMBERHAUL_BENCH_DATA="${CMAKE_CURRENT_LIST_DIR}/data")

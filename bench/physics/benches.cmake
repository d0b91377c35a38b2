timberhaul_bench(bench_cargo LINK th_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/CargoSpillBench.cpp)
timberhaul_bench(bench_teardown LINK th_physics SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneTeardownBench.cpp)

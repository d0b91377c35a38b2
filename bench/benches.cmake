# Benchmark programs

include(net/benches.cmake)
include(core/benches.cmake)
timberhaul_bench(bench_store LINK th_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_store.cpp)
include(menu/benches.cmake)
include(render/benches.cmake)
timberhaul_bench(bench_physics LINK th_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_physics.cpp)
include(physics/benches.cmake)
include(run/benches.cmake)
include(ads/benches.cmake)
include(server/benches.cmake)
include(push/benches.cmake)
include(world/benches.cmake)

# The ads client against timberhaul-server on loopback, and a banner's cost in a frame (real GL context).
timberhaul_bench(bench_ads LINK th_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/AdsBench.cpp)
target_include_directories(bench_ads PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../tests/engine/ads)
target_link_libraries(bench_ads PRIVATE th_server PkgConfig::STB)

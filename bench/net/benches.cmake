# HTTP client costs against loopback servers (cpp-httplib serves the answering one).
timberhaul_bench(bench_net LINK th_net SOURCES ${CMAKE_CURRENT_LIST_DIR}/HttpClientBench.cpp)
target_link_libraries(bench_net PRIVATE PkgConfig::HTTPLIB)

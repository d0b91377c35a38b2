# HTTP client costs against loopback servers (cpp-httplib serves the answering one).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
timberhaul_bench(bench_net ${CMAKE_CURRENT_LIST_DIR}/HttpClientBench.cpp)
target_link_libraries(bench_net PRIVATE PkgConfig::HTTPLIB)

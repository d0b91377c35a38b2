# timberhaul-server in-process under load from loopback clients.
add_executable(bench_server ${CMAKE_CURRENT_LIST_DIR}/RegistrationBench.cpp)
target_link_libraries(bench_server PRIVATE th_server benchmark::benchmark)

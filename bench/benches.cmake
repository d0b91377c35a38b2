# Benchmark programs

include(net/benches.cmake)

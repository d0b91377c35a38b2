# Benchmark programs

include(net/benches.cmake)
include(core/benches.cmake)

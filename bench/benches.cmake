# Benchmark programs


vantor_bench(bench_d3d SOURCES d3d_bench.cpp LIBS vantor_d3d)

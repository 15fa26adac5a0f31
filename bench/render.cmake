vantor_bench(bench_render SOURCES render_bench.cpp LIBS vantor_graphics)

# bench_blades: a kind-0 blades field of 20,000 blades with ground quads,
# width, length and shade noise animated by the wind clock, laid out and built
# each frame by the blades modifier, against a plain loop doing the same noise
# and quad building over contiguous arrays.
vantor_bench(bench_blades SOURCES ${CMAKE_CURRENT_LIST_DIR}/blades.cpp LIBS vantor_engine)

# bench_effects: 200 gravity particle emitters of 64 live particles rendered a
# frame at a time, and 320 particle-generator instances of 32 particles
# stepped and built into quads, each beside a plain struct-of-arrays loop
# doing the same work.
vantor_bench(bench_effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/effects.cpp LIBS vantor_graphics vantor_engine)

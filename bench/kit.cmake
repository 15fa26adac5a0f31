# bench_kit: the depth-sorted draw list beside copying the same entries into
# an array and sorting them.
vantor_bench(bench_kit SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit.cpp LIBS vantor_graphics vantor_engine)

# bench_recorder: the time recorder's recording step over 1,000 moving objects
# beside a plain loop copying the same keys into a ring.
vantor_bench(bench_recorder SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorder.cpp LIBS vantor_engine)

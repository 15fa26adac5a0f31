vantor_bench(bench_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files.cpp LIBS vantor_base)

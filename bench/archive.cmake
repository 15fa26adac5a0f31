vantor_bench(bench_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive.cpp LIBS vantor_sdk vantor_datakit)

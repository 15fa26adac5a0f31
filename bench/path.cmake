# bench_path: one-grid path searches on a 64 x 64 window with random obstacles
# beside a plain best-first search with std::priority_queue over the same cells.
vantor_bench(bench_path SOURCES ${CMAKE_CURRENT_LIST_DIR}/path.cpp LIBS vantor_engine)

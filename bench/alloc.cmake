# bench_alloc: the default (hybrid) allocator beside glibc malloc and mimalloc.
# mimalloc is opened at run time with local symbols, so it never replaces the
# process's malloc.
vantor_bench(bench_alloc SOURCES ${CMAKE_CURRENT_LIST_DIR}/alloc.cpp LIBS vantor_base ${CMAKE_DL_LIBS})

vantor_bench(bench_maths SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/maths.cpp ${CMAKE_CURRENT_SOURCE_DIR}/maths_plain.cpp
             LIBS vantor_sdk)

# bench_postfx: the post-processing effects and the projected shadows through
# the renderer, beside the same passes written directly in OpenGL.
vantor_bench(bench_postfx SOURCES ${CMAKE_CURRENT_LIST_DIR}/postfx.cpp LIBS vantor_engine vantor_graphics vantor_platform)

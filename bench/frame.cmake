# bench_frame: the demo's start world drawn at 640 x 480 through WOR_Render
# beside direct OpenGL drawing the same triangles, textures and blend modes
# from buffers prepared once.
vantor_bench(bench_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame.cpp LIBS vantor_ai vantor_engine vantor_graphics vantor_mkdemo vantor_platform)

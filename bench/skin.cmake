# bench_skin: processor skinning (Geometry_Deform) of 500 meshes of 30 bones
# beside a plain loop blending the same weights through the same bone products.
vantor_bench(bench_skin SOURCES ${CMAKE_CURRENT_LIST_DIR}/skin.cpp LIBS vantor_graphics vantor_engine)

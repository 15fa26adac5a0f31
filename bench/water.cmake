# bench_water: one water cell of 64 x 64 samples (the largest), awake and
# rained on, stepped by MDF_Water_StepCell, against a plain loop doing the
# same eight-neighbour force, integration and damping over the same grid.
vantor_bench(bench_water SOURCES ${CMAKE_CURRENT_LIST_DIR}/water.cpp LIBS vantor_engine)

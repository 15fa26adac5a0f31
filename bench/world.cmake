# bench_world: one world frame on a generated 1,000-object hierarchy beside the
# bare loop that composes the same global matrices from their locals.
vantor_bench(bench_world SOURCES ${CMAKE_CURRENT_LIST_DIR}/world.cpp LIBS vantor_engine)

# bench_game_frame: the engine frame (scripts, animation, collision, casts,
# the combat manager; nothing drawn) on the demo's arena as the soldiers in
# the fight against the hero grow from 1 to 48, against the 60 Hz budget.
vantor_bench(bench_game_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_frame.cpp LIBS vantor_mkdemo vantor_app)

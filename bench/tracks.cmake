# bench_tracks: one frame of 1,000 objects' interpolation tracks through the
# track player beside a plain loop doing the same lerp and slerp.
vantor_bench(bench_tracks SOURCES ${CMAKE_CURRENT_LIST_DIR}/tracks.cpp LIBS vantor_engine)

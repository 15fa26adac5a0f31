# bench_anim: the animation and pose passes over 200 skeletons of 50 bones with
# two blended channels each, beside a plain loop doing the same slerps, blend
# and matrix compose per bone.
vantor_bench(bench_anim SOURCES ${CMAKE_CURRENT_LIST_DIR}/anim.cpp LIBS vantor_engine)

# bench_cloth: a 32 x 32 cloth with its top row pinned, stepped at 1/60 s by
# the cloth modifier, by Bullet's soft body (predictMotion and
# solveConstraints) over the same patch links, and by a plain Verlet loop
# doing the same passes over contiguous arrays.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
vantor_bench(bench_cloth SOURCES ${CMAKE_CURRENT_LIST_DIR}/cloth.cpp LIBS vantor_engine PkgConfig::BULLET)

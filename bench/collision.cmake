# bench_collision: the collision pass of 500 sphere-zone bodies landing on a
# 20,000-triangle floor against Bullet's discrete collision detection of the
# same spheres over the same mesh.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
vantor_bench(bench_collision SOURCES ${CMAKE_CURRENT_LIST_DIR}/collision.cpp LIBS vantor_engine PkgConfig::BULLET)

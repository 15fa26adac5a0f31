# bench_broadphase: the broad phase's incremental sort against Bullet's
# btAxisSweep3 on the same 512 boxes walking at random.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
vantor_bench(bench_broadphase SOURCES ${CMAKE_CURRENT_LIST_DIR}/broadphase.cpp LIBS vantor_engine PkgConfig::BULLET)

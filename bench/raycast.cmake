# bench_raycast: rays through a partitioned triangle cob against Bullet's
# btBvhTriangleMeshShape ray test on the same mesh.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
vantor_bench(bench_raycast SOURCES ${CMAKE_CURRENT_LIST_DIR}/raycast.cpp LIBS vantor_engine PkgConfig::BULLET)

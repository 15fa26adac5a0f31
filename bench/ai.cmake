# bench_ai: the script interpreter on node lists made by the data kit's
# builder beside the same workloads in Lua 5.4.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
vantor_bench(bench_ai SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai.cpp
             LIBS vantor_ai vantor_engine vantor_datakit PkgConfig::LUA54)

# Shared build rules: warnings, sanitizers, non-PIE linking, one static
# library per source folder and GoogleTest executables under tests/.
#
# Tests carry the labels unit, e2e, slow and tsan (ctest -L picks sets); the
# labels and the headless environment are set after discovery, below. Every
# executable made by vantor_test precompiles GoogleTest and the common standard
# headers. e2e tests that start the game or the launcher give it a named-object
# folder of its own (VANTOR_NAMESPACE).

find_program(CCACHE_PROGRAM ccache)
find_program(ENV_PROGRAM env)
if(CCACHE_PROGRAM AND ENV_PROGRAM)
  # ccache caches compiles that use a precompiled header only when told that
  # the header's macros and time stamps may be trusted. Its depend mode takes
  # the included files from the compiler's own dependency file, so a miss
  # compiles once instead of running the preprocessor first (a seventh less
  # work on a cold cache). Its inode cache keeps each included file's hash
  # between compiles: every test source includes the 100 MB precompiled
  # header, which a hit otherwise reads whole (half a second of each hit).
  set(launcher ${ENV_PROGRAM} CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_DEPEND=1 CCACHE_INODECACHE=1 ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  # CMake hands clang the test programs' precompiled header by absolute paths
  # behind -Xclang, which ccache hashes as they stand (it makes only the paths
  # it knows relative to CCACHE_BASEDIR): relative-args writes them relative
  # to the build folder, so that a clone in another folder hits the cache.
  set(VANTOR_TEST_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/relative-args ${launcher})
endif()

add_compile_options(-Wall -Wextra -fno-pie)
add_link_options(-no-pie)
# lld links the many test programs several times faster than the default
# linker, which dominates the sanitizer builds; without it the default links.
# One thread a link: Ninja runs a link per core, where lld's own threads only
# add hand-overs (an eighth of the sanitizer build's CPU), and a program
# linked alone takes no longer.
option(VANTOR_LLD "Link with lld when it is installed" ON)
if(VANTOR_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VANTOR_HAVE_LLD)
  if(VANTOR_HAVE_LLD)
    add_link_options(-fuse-ld=lld -Wl,--threads=1)
  endif()
endif()
if(VANTOR_WERROR)
  add_compile_options(-Werror)
endif()
# Debug info of line tables only: backtraces and sanitizer reports keep file,
# line and function, a debugger loses variables. CI builds this way: the test
# programs (GoogleTest's templates at -O0) compile 40 % faster than with full
# debug info. Given after the build type's -g, so it wins.
option(VANTOR_LINE_TABLES "Emit only line-table debug info (CI)" OFF)
if(VANTOR_LINE_TABLES)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-g1)
  else()
    add_compile_options(-gline-tables-only)
  endif()
endif()
if(VANTOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(VANTOR_SANITIZE=1)
endif()
if(VANTOR_FUZZ)
  # Every library is instrumented for coverage; the fuzz targets add the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VANTOR_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(VANTOR_TSAN=1)
endif()

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# vantor_library(NAME [SUBDIRS a b] [RECURSE] [UNITY] [DEPS ...])
# Builds every .cpp directly in the folder and in the listed SUBDIRS into
# vantor_NAME; with RECURSE, every .cpp below the folder except in subfolders
# that have a CMakeLists.txt of their own (separate libraries). With UNITY the
# sources compile in batches as the test programs' do (vantor_unity_batches):
# the library's shared headers are parsed once a batch instead of once a file.
function(vantor_library name)
  cmake_parse_arguments(ARG "RECURSE;UNITY" "" "SUBDIRS;DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB_RECURSE own_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list_file ${own_lists})
      get_filename_component(sub ${list_file} DIRECTORY)
      list(FILTER sources EXCLUDE REGEX "^${sub}/")
    endforeach()
  else()
    set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(sub ${ARG_SUBDIRS})
      list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${globs})
  endif()
  add_library(vantor_${name} STATIC ${sources})
  if(VANTOR_FUZZ)
    # The fuzz build makes every library, linked by a fuzz target or not, so
    # clang's warnings are checked on all of them.
    set_target_properties(vantor_${name} PROPERTIES EXCLUDE_FROM_ALL OFF)
  endif()
  target_include_directories(vantor_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vantor_${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(ARG_UNITY)
    vantor_unity_later(vantor_${name})
  endif()
endfunction()

# vantor_unity_later(TARGET): batches TARGET's sources once its folder's list
# file has run, so that files it marks SKIP_UNITY_BUILD_INCLUSION after the
# target's definition stay out. A deferred call expands its arguments when it
# runs, hence the EVAL.
function(vantor_unity_later target)
  if(VANTOR_UNITY)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL vantor_unity_batches [[${target}]])")
  endif()
endfunction()

# The test framework and the standard headers most tests include, parsed once
# for all test executables of several sources (vantor_test_pch in tests/).
set(VANTOR_TEST_PCH <gtest/gtest.h> <algorithm> <chrono> <cstdint> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <sstream> <string> <thread> <vector>)
# GCC before 13 drops the standard library's own "#pragma GCC diagnostic" in a
# precompiled header, so the warnings it silences around its string copies come
# back as false alarms in every test; the sanitizer legs check the same
# accesses at run time.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(VANTOR_TEST_OPTIONS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()
# Test programs compile without optimisation whatever the build type: their
# own code is framework macros and calls into the libraries, which keep the
# build's level, and optimising it cost over half of a cold build.
list(APPEND VANTOR_TEST_OPTIONS -O0)
# Clang stamps a precompiled header with the time it was made, so every
# rebuild of it would miss the compiler cache for each test that uses it. It
# also writes in the absolute paths of the files it was made from (in the
# build folder), which differ from clone to clone: ccache hashes the
# precompiled file into every test that uses it, and clang checks those files
# when it loads it. Resolved from /proc/self/cwd (the launcher passes them
# relative), they read the same in every clone and still lead a compile that
# loads a cached copy to its own build folder.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND VANTOR_TEST_OPTIONS -Xclang -fno-pch-timestamp)
  list(APPEND CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH -Xclang -working-directory -Xclang /proc/self/cwd)
endif()
# Only the libraries are fuzzed: test programs without the coverage probes
# compile a fifth faster in the fuzz build (which the sanitizer leg runs).
if(VANTOR_FUZZ)
  list(APPEND VANTOR_TEST_OPTIONS -fno-sanitize=fuzzer-no-link)
endif()

# vantor_unity_batches(NAME): the tests of one program share the framework's
# templates and the fixtures' headers, so they compile in batches of eight:
# each batch instantiates them once instead of once per file, and messages
# still name the source file and line. A file whose file-local names clash
# with another's is kept out of the batches (SKIP_UNITY_BUILD_INCLUSION, with
# the reason beside it). The batch files are written here rather than by
# CMake's UNITY_BUILD, whose files include each source by its absolute path, so
# that a clone in another folder still hits the compiler cache: they name each
# source from the project root, which is on the include path.
# A target's VANTOR_UNITY_BATCH property, when set, gives its own batch size.
set(VANTOR_UNITY_BATCH 8)
function(vantor_unity_batches name)
  get_target_property(size ${name} VANTOR_UNITY_BATCH)
  if(NOT size)
    set(size ${VANTOR_UNITY_BATCH})
  endif()
  get_target_property(sources ${name} SOURCES)
  set(kept)
  set(batched)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    # A seam file (*_seam.cpp) holds a stand-in that a test program or a later
    # library replaces at link time: it stays an archive member of its own, which
    # the linker takes only when nothing else defines its symbols.
    if(skip OR NOT source MATCHES "\\.cpp$" OR source MATCHES "_seam\\.cpp$" OR relative MATCHES "^\\.\\.")
      list(APPEND kept ${source})
    else()
      list(APPEND batched ${relative})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name}.batches)
  set(index 0)
  while(count GREATER 0)
    set(text "/* ${name}: sources compiled as one unit */\n")
    foreach(n RANGE 1 ${size})
      if(NOT batched)
        break()
      endif()
      list(POP_FRONT batched relative)
      string(APPEND text "#include \"${relative}\"\n")
    endforeach()
    set(batch ${folder}/batch${index}.cpp)
    # Rewritten only when it changes, so a reconfigure recompiles nothing.
    set(old "")
    if(EXISTS ${batch})
      file(READ ${batch} old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${batch} "${text}")
    endif()
    list(APPEND kept ${batch})
    math(EXPR index "${index} + 1")
    list(LENGTH batched count)
  endwhile()
  set_property(TARGET ${name} PROPERTY SOURCES ${kept})
endfunction()

# vantor_test_launcher(TARGET): TARGET compiles through VANTOR_TEST_LAUNCHER,
# when ccache is there.
function(vantor_test_launcher target)
  if(VANTOR_TEST_LAUNCHER)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${VANTOR_TEST_LAUNCHER}")
  endif()
endfunction()

# vantor_test(NAME SOURCES ... LIBS ... [LABELS ...] [LINK_OPTIONS ...] [BATCH N] [WHOLE])
# One GoogleTest executable; each test case becomes a CTest test with the labels
# (default: unit). BATCH N compiles its sources N to a batch instead of
# VANTOR_UNITY_BATCH: each batch loads the precompiled header and parses the
# fixtures' headers once, which costs a program of many small sources more than
# their own code. The ThreadSanitizer build makes only the tsan-labelled ones.
# With VANTOR_TEST_PROGRAMS (CI) the programs not labelled e2e are CTest tests
# by shards of the whole program instead; WHOLE makes an e2e program one of
# them (its cases draw through the GL driver but start no game: a process per
# case cost ten times their own work).
option(VANTOR_TEST_PROGRAMS "Run each test program whole (in shards) rather than a process per case" OFF)
function(vantor_test name)
  cmake_parse_arguments(ARG "WHOLE" "BATCH" "SOURCES;LIBS;LABELS;LINK_OPTIONS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if((VANTOR_TSAN AND NOT "tsan" IN_LIST ARG_LABELS) OR VANTOR_FUZZ_ONLY)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantor_test_style GTest::gtest GTest::gtest_main
                        Threads::Threads)
  target_link_options(${name} PRIVATE ${ARG_LINK_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM vantor_test_pch)
  target_compile_options(${name} PRIVATE ${VANTOR_TEST_OPTIONS})
  vantor_test_launcher(${name})
  list(LENGTH ARG_SOURCES source_count)
  if(source_count GREATER 1)
    if(ARG_BATCH)
      set_target_properties(${name} PROPERTIES VANTOR_UNITY_BATCH ${ARG_BATCH})
    endif()
    vantor_unity_later(${name})
  endif()
  if(VANTOR_TEST_PROGRAMS AND (ARG_WHOLE OR NOT "e2e" IN_LIST ARG_LABELS))
    # A process per case costs more than most cases under the sanitizers:
    # CTest runs the program in shards (one per six sources), and each shard
    # writes its cases' names and results to test-results/ for scripts/test.
    math(EXPR shards "(${source_count} + 5) / 6")
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(test ${name}.shard${number}of${shards})
      add_test(NAME ${test} COMMAND ${name} --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${test}.xml
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${test} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT
        "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    endforeach()
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # Discovery cannot carry list-valued properties, so the labels and the
  # environment are set by a file that CTest reads after the discovered tests.
  # Cases that start the game take seconds each: a first run with no timings
  # yet starts them before the rest (COST) so they do not end the run alone.
  set(cost 0)
  if("e2e" IN_LIST ARG_LABELS)
    set(cost 100)
  endif()
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${properties_file}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\" COST ${cost}\n"
    "    ENVIRONMENT \"SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()

# vantor_test_paths(TARGET NAME VALUE [NAME VALUE ...]): the paths a test
# program needs (built programs, source folders), as macros of the header
# "test_paths.h" that its sources include, not as compile definitions: ccache
# hashes the command line whole, so an absolute path there made every source
# of the program miss the cache in a clone at another folder. The header
# names each path relative to the program's folder (tests/support/program_path.h),
# so that it reads the same in every clone and its includers hit the cache too.
function(vantor_test_paths target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(pairs ${ARGN})
  set(text "#pragma once\n#include \"support/program_path.h\"\n")
  while(pairs)
    list(POP_FRONT pairs macro value)
    string(APPEND text "#define ${macro} ProgramRelativePath(\"$<PATH:RELATIVE_PATH,${value},$<TARGET_FILE_DIR:${target}>>\")\n")
  endwhile()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}.paths)
  file(GENERATE OUTPUT ${folder}/test_paths.h CONTENT "${text}")
  target_include_directories(${target} PRIVATE ${folder})
endfunction()

# vantor_fuzz(NAME SOURCES ... LIBS ...): a libFuzzer target, built only with
# VANTOR_FUZZ=ON (clang), placed in <build>/fuzz/ where scripts/test runs it.
function(vantor_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VANTOR_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

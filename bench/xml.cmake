find_package(EXPAT REQUIRED)
vantor_bench(bench_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml.cpp LIBS vantor_menus vantor_datakit EXPAT::EXPAT)

# ls_library(name SOURCES ... DEPS ...): one library per folder, public headers
# under <folder>/include, private code in <folder>/src.
# LS_SHARED_LIBS makes them shared: the sanitizer build links some thirty test
# programs against the whole game, and static copies of it fill gigabytes of disk.
function(ls_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(LS_SHARED_LIBS)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# ls_test(name SOURCES ... DEPS ...): a GoogleTest program registered with CTest.
function(ls_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE
    LS_CONTENT_DIR="${LS_CONTENT_DIR}" LS_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  set(labels unit)
  if(A_LABELS)
    set(labels ${A_LABELS})
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${name}." PROPERTIES LABELS "${labels}" DISCOVERY_TIMEOUT 60)
endfunction()

# ls_bench(name SOURCES ... DEPS ...): a Google Benchmark program.
function(ls_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE LS_CONTENT_DIR="${LS_CONTENT_DIR}")
endfunction()

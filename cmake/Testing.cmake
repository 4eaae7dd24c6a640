# Test helpers shared by every folder.
#
#   tovinix_unit_test(NAME name SOURCES a.cpp ... [LIBS lib ...])
#       a GoogleTest program on the host; each case becomes one ctest test (label "unit").
#
#   tovinix_guest_test(NAME name SCRIPT path [TIMEOUT seconds] [PROC_VERSION text] [ARGS ...])
#       a system test: boots the qemu test guest, runs SCRIPT (a shell script, path relative to
#       the calling folder) inside it as root and passes when it exits 0 (label "system").
#
#   tovinix_suite_tests, tovinix_python_suite_tests (SuiteTests.cmake)
#       one ctest entry per GoogleTest suite or Python test class, found when ctest runs.

if(TOVINIX_32BIT OR NOT EXISTS /usr/lib/x86_64-linux-gnu/libgtest.a)
  # The distribution's prebuilt GoogleTest is 64-bit only; build it from its shipped sources.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
  if(NOT TARGET GTest::gmock)
    find_library(GMOCK_LIBRARY gmock REQUIRED)
    add_library(GTest::gmock UNKNOWN IMPORTED)
    set_target_properties(GTest::gmock PROPERTIES IMPORTED_LOCATION ${GMOCK_LIBRARY})
  endif()
endif()
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/SuiteTests.cmake)

function(tovinix_unit_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit)
endfunction()

set(TOVINIX_GUEST_RUNNER ${PROJECT_SOURCE_DIR}/tests/guest/run-guest)
set(TOVINIX_GUEST_DIR ${CMAKE_BINARY_DIR}/guest)

function(tovinix_guest_test)
  if(NOT TOVINIX_GUEST_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME;SCRIPT;TIMEOUT;PROC_VERSION" "ARGS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(extra)
  if(T_PROC_VERSION)
    list(APPEND extra --proc-version "${T_PROC_VERSION}")
  endif()
  get_filename_component(script ${T_SCRIPT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME ${T_NAME}
           COMMAND ${TOVINIX_GUEST_RUNNER} --guest-dir ${TOVINIX_GUEST_DIR}
                   --build-dir ${CMAKE_BINARY_DIR} --source-dir ${PROJECT_SOURCE_DIR}
                   --timeout ${T_TIMEOUT} ${extra} -- ${script} ${T_ARGS})
  set_tests_properties(${T_NAME} PROPERTIES LABELS system FIXTURES_REQUIRED guest_image
                       TIMEOUT ${T_TIMEOUT} PROCESSORS 1)
endfunction()

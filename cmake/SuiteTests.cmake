# One ctest entry per test suite, found by listing the program when ctest runs (again after each
# change of the program), so that a suite added to a source runs without a change here. A suite
# is the unit because the suites that talk to the daemon double or start a display share one
# process and one IPC namespace per entry.
#
#   tovinix_suite_tests(TARGET t PREFIX p [SUFFIX s] [FILTER regex] [EACH_CASE]
#                       [LAUNCHER cmd...] [ENVIRONMENT VAR=value...] [LABELS l...] [TIMEOUT s]
#                       [PROPERTIES name value...])
#       a GoogleTest program: "LAUNCHER t --gtest_filter=Suite.*" as the entry "<p>Suite<s>" ('/'
#       and '.' as '_'); EACH_CASE makes one entry per case instead; FILTER keeps the suites (or
#       "Suite.Case" names) it matches.
#
#   tovinix_python_suite_tests(MODULE m PREFIX p [LAUNCHER cmd...] [ENVIRONMENT ...] [LABELS ...]
#                              [TIMEOUT s] [PROPERTIES name value...])
#       the test classes of m.py in the calling folder: "LAUNCHER python3 -m unittest -v m.Class"
#       there, as the entry "<p>Class".
#
# Every entry carries the label "unit" besides LABELS; TIMEOUT defaults to 300 s.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TOVINIX_SUITE_DISCOVER ${CMAKE_CURRENT_LIST_DIR}/SuiteTestsDiscover.cmake)
include(${TOVINIX_SUITE_DISCOVER})  # its quoting, for the include files' arguments

# _tovinix_suite_include(key watch ARGS of tovinix_discover_suites...): an include file for ctest
# that rewrites the entries when the file "watch" (or the discovery) is newer than them.
function(_tovinix_suite_include key watch)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${key}")
  set(tests_file "${base}_tests.cmake")
  _suite_args(args TESTS_FILE ${tests_file} CMAKE ${CMAKE_COMMAND} PYTHON ${Python3_EXECUTABLE} ${ARGN})
  string(CONCAT content
    "if(EXISTS [==[${watch}]==])\n"
    "  if(NOT EXISTS [==[${tests_file}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${watch}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${TOVINIX_SUITE_DISCOVER}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${TOVINIX_SUITE_DISCOVER}]==])\n"
    "    tovinix_discover_suites(${args})\n"
    "  endif()\n"
    "  include([==[${tests_file}]==])\n"
    "else()\n"
    "  add_test([==[${key}_NOT_BUILT]==] [==[${key}_NOT_BUILT]==])\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# The arguments both kinds share, from the caller's T_ variables.
macro(_tovinix_suite_common out)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(${out} LAUNCHER ${T_LAUNCHER} ENVIRONMENT ${T_ENVIRONMENT} LABELS unit ${T_LABELS} TIMEOUT ${T_TIMEOUT}
             PROPERTIES ${T_PROPERTIES})
endmacro()

function(tovinix_suite_tests)
  cmake_parse_arguments(T "EACH_CASE" "TARGET;PREFIX;SUFFIX;FILTER;TIMEOUT" "LAUNCHER;ENVIRONMENT;LABELS;PROPERTIES" ${ARGN})
  _tovinix_suite_common(common)
  set(extra "")
  if(T_EACH_CASE)
    list(APPEND extra EACH_CASE)
  endif()
  foreach(key SUFFIX FILTER)
    if(T_${key})
      list(APPEND extra ${key} "${T_${key}}")
    endif()
  endforeach()
  _tovinix_suite_include("${T_PREFIX}suites${T_SUFFIX}" "$<TARGET_FILE:${T_TARGET}>"
                         KIND gtest PROGRAM "$<TARGET_FILE:${T_TARGET}>" PREFIX ${T_PREFIX} ${extra}
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} ${common})
endfunction()

function(tovinix_python_suite_tests)
  cmake_parse_arguments(T "" "MODULE;PREFIX;TIMEOUT" "LAUNCHER;ENVIRONMENT;LABELS;PROPERTIES" ${ARGN})
  _tovinix_suite_common(common)
  _tovinix_suite_include("${T_PREFIX}classes" "${CMAKE_CURRENT_SOURCE_DIR}/${T_MODULE}.py"
                         KIND python PROGRAM ${T_MODULE} PREFIX ${T_PREFIX}
                         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} ${common})
endfunction()

# LCDRange, the device settings tabs (Setting, Edge, Misc, Display, Tool), the linearization
# view and the clearing worker; the Tool tab runs the calibration screens of client/.
list(APPEND TOVINIX_UTILITY_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lcdrange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/misc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linear.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress.h
  ${CMAKE_CURRENT_LIST_DIR}/progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool.cpp)

# Scratch: the utility's units and the tabs' tests, until the utility's library exists.
if(TARGET GTest::gtest)
set(_scratch_sources ${TOVINIX_UTILITY_SOURCES})
list(FILTER _scratch_sources EXCLUDE REGEX "main\\.cpp$")
add_library(tovinix_tabs_scratch STATIC EXCLUDE_FROM_ALL ${_scratch_sources})
target_include_directories(tovinix_tabs_scratch PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tovinix_tabs_scratch PUBLIC Qt5::Widgets client_screens client_core)
find_package(Qt5 REQUIRED COMPONENTS Test)
set(_t ${PROJECT_SOURCE_DIR}/tests/unit/utility)
add_executable(tabs_scratch_test EXCLUDE_FROM_ALL ${_t}/tabs_main.cpp ${_t}/tabs_fixture.cpp
  ${_t}/lcdrange_test.cpp ${_t}/setting_test.cpp ${_t}/edge_test.cpp ${_t}/misc_test.cpp ${_t}/display_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/unit/client/DoubleProcess.cpp)
target_include_directories(tabs_scratch_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/unit/client)
target_compile_definitions(tabs_scratch_test PRIVATE
  DAEMON_DOUBLE="${PROJECT_SOURCE_DIR}/tests/tools/daemon-double/daemon_double.py")
target_link_libraries(tabs_scratch_test PRIVATE tovinix_tabs_scratch Qt5::Test GTest::gtest Threads::Threads)
endif()

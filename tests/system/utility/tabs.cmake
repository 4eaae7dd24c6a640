# The device tabs through the real daemon and a simulated controller.
if(TARGET utility_core)
  find_package(Qt5 REQUIRED COMPONENTS Test)
  set(unit ${PROJECT_SOURCE_DIR}/tests/unit/utility)
  add_executable(tabs_e2e tabs_e2e.cpp ${unit}/tabs_fixture.cpp ${unit}/tabs_main.cpp
                 ${PROJECT_SOURCE_DIR}/tests/unit/client/DoubleProcess.cpp)
  target_include_directories(tabs_e2e PRIVATE ${unit} ${PROJECT_SOURCE_DIR}/tests/unit/client)
  target_compile_definitions(tabs_e2e PRIVATE DAEMON_DOUBLE="")
  target_link_libraries(tabs_e2e PRIVATE utility_core tovinix_testtools Qt5::Test GTest::gtest Threads::Threads)
  tovinix_guest_test(NAME utility_tabs_e2e SCRIPT tabs_e2e.sh TIMEOUT 300)
endif()

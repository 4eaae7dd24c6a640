# The device tabs through the real daemon and a simulated controller.
if(TARGET utility_core)
  find_package(Qt5 REQUIRED COMPONENTS Test)
  set(unit ${PROJECT_SOURCE_DIR}/tests/unit/utility)
  add_executable(tabs_e2e tabs_e2e.cpp ${unit}/utility_main.cpp)
  target_link_libraries(tabs_e2e PRIVATE utility_testkit GTest::gtest Threads::Threads)
  tovinix_guest_test(NAME utility_tabs_e2e SCRIPT tabs_e2e.sh TIMEOUT 300)
endif()

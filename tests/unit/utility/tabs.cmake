# LCDRange and the device settings tabs against the daemon double, one ctest entry per suite,
# each in its own IPC namespace; without an X display (the 4-point screen that ends a clearing
# then ends as terminated).
add_executable(utility_tabs_test tabs_main.cpp tabs_fixture.cpp lcdrange_test.cpp setting_test.cpp edge_test.cpp
               misc_test.cpp display_test.cpp tool_test.cpp ${PROJECT_SOURCE_DIR}/tests/unit/client/DoubleProcess.cpp)
target_include_directories(utility_tabs_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/unit/client)
target_compile_definitions(utility_tabs_test PRIVATE DAEMON_DOUBLE="${double_script}")
target_link_libraries(utility_tabs_test PRIVATE utility_core tovinix_testtools Qt5::Test GTest::gtest Threads::Threads)

foreach(suite Cases/LCDRangeTable Ranges/LCDRangeRefused LCDRangeBounds SettingTab Reads/SettingFailedRead EdgeTab
        MiscTab Bits/MiscBeep Modes/MiscMode DisplayTab Modes/DisplayModes Texts/DisplayEntries
        Rectangles/DisplayRefusal ToolTab Images/Clearing Steps/ClearingFailure LinearView ClearImage)
  string(REPLACE "/" "_" name ${suite})
  add_test(NAME utility_tabs_${name}
           COMMAND ${UNSHARE} --ipc -- env QT_QPA_PLATFORM=offscreen DISPLAY= $<TARGET_FILE:utility_tabs_test>
                   --gtest_filter=${suite}.*)
  set_tests_properties(utility_tabs_${name} PROPERTIES LABELS unit TIMEOUT 300)
endforeach()

# The entries, boxes and buttons also under xcb on Xvfb, where focus moves as on a desktop. The
# xcb platform's libraries leave leaks of their own at exit: leak checking is off for these.
# Under ThreadSanitizer the X client libraries report on themselves: our threads are checked in
# the offscreen runs.
set(tabs_xvfb ${XVFB_RUN})
if(TOVINIX_SANITIZE MATCHES "thread")
  set(tabs_xvfb "")
endif()
if(tabs_xvfb)
  foreach(suite Cases/LCDRangeTable Modes/MiscMode DisplayTab Texts/DisplayEntries Rectangles/DisplayRefusal)
    string(REPLACE "/" "_" name ${suite})
    add_test(NAME utility_tabs_${name}_xcb
             COMMAND ${UNSHARE} --ipc -- ${XVFB_RUN} -a -s "-screen 0 1280x800x24"
                     env QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:utility_tabs_test>
                     --gtest_filter=${suite}.*)
    set_tests_properties(utility_tabs_${name}_xcb PROPERTIES LABELS unit TIMEOUT 300)
  endforeach()
endif()

# The dialog with the tabs joined, under offscreen: Apply, and screenshots of every device tab
# (tab_N.png in the build folder). Under xcb Qt's platform libraries leave leaks of their own
# that the sanitizer build cannot tell from ours.
function(tabs_dialog_test name source)
  add_executable(${name} ${source} utility_main.cpp)
  target_link_libraries(${name} PRIVATE utility_testkit GTest::gtest Threads::Threads)
  foreach(suite ${ARGN})
    string(REPLACE "/" "_" sname ${suite})
    add_test(NAME ${name}_${sname}
             COMMAND ${UNSHARE} --ipc -- env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:${name}> --gtest_filter=${suite}.*)
    set_tests_properties(${name}_${sname} PROPERTIES LABELS unit TIMEOUT 300)
  endforeach()
endfunction()
tabs_dialog_test(utility_tabs_apply_test tabs_apply_test.cpp Matrix/TabsApply UtilityTest)
tabs_dialog_test(utility_tabs_screenshot_test tabs_screenshot_test.cpp UtilityTest)

# "4Pts Cal" runs the real screen: Qt offscreen, the screen on Xvfb at both orientations.
if(tabs_xvfb)
  add_executable(utility_tool_screen_test tabs_main.cpp tabs_fixture.cpp tool_screen_test.cpp
                 ${PROJECT_SOURCE_DIR}/tests/unit/client/DoubleProcess.cpp)
  target_include_directories(utility_tool_screen_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/unit/client)
  target_compile_definitions(utility_tool_screen_test PRIVATE DAEMON_DOUBLE="${double_script}")
  target_link_libraries(utility_tool_screen_test PRIVATE utility_core tovinix_testtools Qt5::Test GTest::gtest Threads::Threads)
  foreach(size 1280x800 800x1280)
    add_test(NAME utility_tool_screen_${size}
             COMMAND ${UNSHARE} --ipc -- ${XVFB_RUN} -a -s "-screen 0 ${size}x24"
                     env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:utility_tool_screen_test>)
    set_tests_properties(utility_tool_screen_${size} PROPERTIES LABELS unit TIMEOUT 300)
  endforeach()
endif()

# Leaks of the toolkit's platform plugins and races inside the toolkit are not ours.
get_property(tabs_tests DIRECTORY PROPERTY TESTS)
list(FILTER tabs_tests INCLUDE REGEX "^utility_(tabs|tool_screen)")
set_tests_properties(${tabs_tests} PROPERTIES ENVIRONMENT
                     "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp;TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/tabs_tsan.supp")

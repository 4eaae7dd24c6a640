# LCDRange and the device settings tabs against the daemon double, one ctest entry per suite,
# each in its own IPC namespace; without an X display (the 4-point screen that ends a clearing
# then ends as terminated).
add_executable(utility_tabs_test lcdrange_test.cpp setting_test.cpp edge_test.cpp misc_test.cpp display_test.cpp
               tool_test.cpp utility_main.cpp)
target_link_libraries(utility_tabs_test PRIVATE utility_testkit GTest::gtest Threads::Threads)

# Leaks of the toolkit's platform plugins and races inside the toolkit are not ours.
set(tabs_san_env LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp
                 TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/tsan.supp)
tovinix_suite_tests(TARGET utility_tabs_test PREFIX utility_tabs_ LAUNCHER ${utility_offscreen} DISPLAY=
                    ENVIRONMENT ${tabs_san_env})

# The suites of the entries, boxes and buttons also under xcb on Xvfb, where focus moves as on a
# desktop (the other suites run under offscreen only). The xcb platform's libraries leave leaks
# of their own at exit: leak checking is off for these.
# Under ThreadSanitizer the X client libraries report on themselves: our threads are checked in
# the offscreen runs.
set(tabs_xvfb ${XVFB_RUN})
if(TOVINIX_SANITIZE MATCHES "thread")
  set(tabs_xvfb "")
endif()
if(tabs_xvfb)
  tovinix_suite_tests(TARGET utility_tabs_test PREFIX utility_tabs_ SUFFIX _xcb
                      FILTER "^(Cases/LCDRangeTable|Modes/MiscMode|DisplayTab|Texts/DisplayEntries|Rectangles/DisplayRefusal)$"
                      LAUNCHER ${utility_on_xvfb} ASAN_OPTIONS=detect_leaks=0 ENVIRONMENT ${tabs_san_env})
endif()

# The dialog with the tabs joined, under offscreen: Apply, and screenshots of every device tab
# (tab_N.png in the build folder). Under xcb Qt's platform libraries leave leaks of their own
# that the sanitizer build cannot tell from ours.
function(tabs_dialog_test name source)
  add_executable(${name} ${source} utility_main.cpp)
  target_link_libraries(${name} PRIVATE utility_testkit GTest::gtest Threads::Threads)
  tovinix_suite_tests(TARGET ${name} PREFIX ${name}_ LAUNCHER ${utility_offscreen} ENVIRONMENT ${tabs_san_env})
endfunction()
tabs_dialog_test(utility_tabs_apply_test tabs_apply_test.cpp)
tabs_dialog_test(utility_tabs_screenshot_test tabs_screenshot_test.cpp)

# "4Pts Cal" runs the real screen: Qt offscreen, the screen on Xvfb at both orientations.
if(tabs_xvfb)
  add_executable(utility_tool_screen_test tool_screen_test.cpp utility_main.cpp)
  target_link_libraries(utility_tool_screen_test PRIVATE utility_testkit GTest::gtest Threads::Threads)
  foreach(size 1280x800 800x1280)
    add_test(NAME utility_tool_screen_${size}
             COMMAND ${UNSHARE} --ipc -- ${XVFB_RUN} -a -s "-screen 0 ${size}x24"
                     env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:utility_tool_screen_test>)
    set_tests_properties(utility_tool_screen_${size} PROPERTIES LABELS unit TIMEOUT 300 ENVIRONMENT "${tabs_san_env}")
  endforeach()
endif()


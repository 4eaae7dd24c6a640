# LCDRange and the device settings tabs against the daemon double, one ctest entry per suite,
# each in its own IPC namespace; without an X display (the 4-point screen that ends a clearing
# then ends as terminated).
add_executable(utility_tabs_test tabs_main.cpp tabs_fixture.cpp lcdrange_test.cpp setting_test.cpp edge_test.cpp
               misc_test.cpp display_test.cpp tool_test.cpp ${PROJECT_SOURCE_DIR}/tests/unit/client/DoubleProcess.cpp)
target_include_directories(utility_tabs_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/unit/client)
target_compile_definitions(utility_tabs_test PRIVATE DAEMON_DOUBLE="${double_script}")
target_link_libraries(utility_tabs_test PRIVATE utility_core Qt5::Test GTest::gtest Threads::Threads)

foreach(suite Cases/LCDRangeTable Ranges/LCDRangeRefused LCDRangeBounds SettingTab Reads/SettingFailedRead EdgeTab
        MiscTab Bits/MiscBeep Modes/MiscMode DisplayTab Modes/DisplayModes Texts/DisplayEntries
        Rectangles/DisplayRefusal ToolTab Images/Clearing Steps/ClearingFailure LinearView ClearImage)
  string(REPLACE "/" "_" name ${suite})
  add_test(NAME utility_tabs_${name}
           COMMAND ${UNSHARE} --ipc -- env QT_QPA_PLATFORM=offscreen DISPLAY= $<TARGET_FILE:utility_tabs_test>
                   --gtest_filter=${suite}.*)
  set_tests_properties(utility_tabs_${name} PROPERTIES LABELS unit TIMEOUT 300)
endforeach()

# Apply through the dialog with the tabs joined.
utility_qt_test(NAME utility_tabs_apply_test SOURCES tabs_apply_test.cpp SUITES "Matrix/TabsApply.*" "UtilityTest.*")

# Screenshots of the device tabs (tab_N.png in the build folder), in the default and the
# Simplified Chinese variants.
utility_qt_test(NAME utility_tabs_screenshot_test SOURCES tabs_screenshot_test.cpp SUITES "UtilityTest.*")

# "4Pts Cal" runs the real screen: Qt offscreen, the screen on Xvfb at both orientations.
if(XVFB_RUN)
  add_executable(utility_tool_screen_test tabs_main.cpp tabs_fixture.cpp tool_screen_test.cpp
                 ${PROJECT_SOURCE_DIR}/tests/unit/client/DoubleProcess.cpp)
  target_include_directories(utility_tool_screen_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/unit/client)
  target_compile_definitions(utility_tool_screen_test PRIVATE DAEMON_DOUBLE="${double_script}")
  target_link_libraries(utility_tool_screen_test PRIVATE utility_core Qt5::Test GTest::gtest Threads::Threads)
  foreach(size 1280x800 800x1280)
    add_test(NAME utility_tool_screen_${size}
             COMMAND ${UNSHARE} --ipc -- ${XVFB_RUN} -a -s "-screen 0 ${size}x24"
                     env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:utility_tool_screen_test>)
    set_tests_properties(utility_tool_screen_${size} PROPERTIES LABELS unit TIMEOUT 300)
  endforeach()
endif()

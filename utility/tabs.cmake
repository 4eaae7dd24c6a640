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

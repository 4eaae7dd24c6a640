# The dialog with its device list and plug-and-play thread, the General and About tabs.
list(APPEND TOVINIX_UTILITY_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/frame.h
  ${CMAKE_CURRENT_SOURCE_DIR}/ctouch.h
  ${CMAKE_CURRENT_SOURCE_DIR}/ctouch.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ctouch_devices.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ctouch_pnp.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ctouch_start.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/general.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/about.cpp)

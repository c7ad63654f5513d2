# The pseudo-terminal harness shared by the end-to-end tests and the whole-program measurements.
include(${PROJECT_SOURCE_DIR}/tests/support/vterm_screen.cmake)
if(NOT TARGET okapi_e2e_harness)
  add_library(okapi_e2e_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/pty_terminal.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/okapi_screen.cpp)
  target_include_directories(okapi_e2e_harness PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(okapi_e2e_harness PUBLIC okapi_vterm_screen util)
endif()

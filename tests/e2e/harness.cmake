# The pseudo-terminal harness shared by the end-to-end tests and the whole-program measurements.
if(NOT TARGET okapi_e2e_harness)
  find_path(VTERM_INCLUDE_DIR vterm.h REQUIRED)
  find_library(VTERM_LIBRARY vterm REQUIRED)
  add_library(okapi_e2e_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/pty_terminal.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/okapi_screen.cpp)
  target_include_directories(okapi_e2e_harness PUBLIC ${PROJECT_SOURCE_DIR} ${VTERM_INCLUDE_DIR})
  target_link_libraries(okapi_e2e_harness PUBLIC ${VTERM_LIBRARY} util)
endif()

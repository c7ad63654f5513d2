# The libvterm screen through which the host-layer tests and the end-to-end harness read what a
# program showed in its terminal.
if(NOT TARGET okapi_vterm_screen)
  find_path(VTERM_INCLUDE_DIR vterm.h REQUIRED)
  find_library(VTERM_LIBRARY vterm REQUIRED)
  add_library(okapi_vterm_screen STATIC ${CMAKE_CURRENT_LIST_DIR}/vterm_screen.cpp)
  target_include_directories(okapi_vterm_screen PUBLIC ${PROJECT_SOURCE_DIR} ${VTERM_INCLUDE_DIR})
  target_link_libraries(okapi_vterm_screen PUBLIC ${VTERM_LIBRARY})
endif()

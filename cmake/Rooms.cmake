# The rooms of the program. Sources are picked up by pattern, so that adding a file
# to a room needs no edit of a shared list. Every file includes the others by their
# room ("game/Rules.h"), from the top of the source tree.
function(orv_room_sources out)
  cmake_parse_arguments(R "" "" "EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(x IN LISTS R_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${x}$")
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# A core: a static library of its own, built from the sources of its folder (less
# those excluded), with the libraries it builds on.
function(orv_core name)
  cmake_parse_arguments(R "" "" "EXCLUDE;LIBS" ${ARGN})
  orv_room_sources(srcs EXCLUDE ${R_EXCLUDE})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${R_LIBS})
endfunction()

# A room of the window code: its sources join the one window library, orv_windows,
# since the window rooms define the methods of the one main window class between
# them.
function(orv_window_room)
  cmake_parse_arguments(R "" "" "EXCLUDE" ${ARGN})
  orv_room_sources(srcs EXCLUDE ${R_EXCLUDE})
  target_sources(orv_windows PRIVATE ${srcs})
endfunction()

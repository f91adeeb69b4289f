# Each room is a static library built from the sources in its folder. Sources are
# picked up by pattern so that adding a file needs no edit of a shared list.
function(orv_room name)
  cmake_parse_arguments(R "" "" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(x IN LISTS R_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${x}$")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${R_LIBS})
endfunction()

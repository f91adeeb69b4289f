# The single-copy probe: a small program that takes the single-copy lock as the
# game's start does, for the tests that run several copies at once.
add_executable(singlecopy_probe ${CMAKE_CURRENT_LIST_DIR}/probe/singlecopy_probe.cpp)
target_link_libraries(singlecopy_probe PRIVATE orv_platform)
if(TARGET tst_platform)
  add_dependencies(tst_platform singlecopy_probe)
endif()

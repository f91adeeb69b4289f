# The picture sheet: draws every land picture, a sample board and the program's
# icon into PNG and SVG files, for looking at the pictures and for making the
# icons of res/icons (scripts/make-icon.sh).
add_executable(orv_picturesheet ${CMAKE_CURRENT_LIST_DIR}/tools/PictureSheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tools/Icon.cpp ${CMAKE_CURRENT_LIST_DIR}/tools/Icon.h)
target_include_directories(orv_picturesheet PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(orv_picturesheet PRIVATE orv_windows)

# The board at fractional screen scales, as desktops set them: the same test program,
# its scaled board's tests alone.
foreach(scale 1.25 1.5 1.75)
  add_test(NAME board_scale_${scale} COMMAND tst_board -only TestScaledBoard)
  set_tests_properties(board_scale_${scale} PROPERTIES TIMEOUT 300 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=${scale};ORV_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endforeach()

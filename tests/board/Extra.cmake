# The picture sheet: draws every land picture, a sample board and the program's
# icon into PNG and SVG files, for looking at the pictures and for making the
# icons of res/icons (scripts/make-icon.sh).
add_executable(orv_picturesheet ${CMAKE_CURRENT_LIST_DIR}/tools/PictureSheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tools/Icon.cpp ${CMAKE_CURRENT_LIST_DIR}/tools/Icon.h)
target_include_directories(orv_picturesheet PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(orv_picturesheet PRIVATE orv_windows)

# The picture sheet: draws every land picture, a sample board and the program's
# icon into PNG files, for looking at the pictures and for making res/orvandel.png
# (scripts/make-icon.sh).
add_executable(orv_picturesheet ${CMAKE_CURRENT_LIST_DIR}/tools/PictureSheet.cpp)
target_include_directories(orv_picturesheet PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(orv_picturesheet PRIVATE orv_board orv_game orv_platform Qt6::Gui)

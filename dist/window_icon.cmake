# The window's icon as a header, window_icon_bmp.h in the including folder's build folder, for
# the game to build in: the game folder then keeps just its pictures. Included by the native
# and the browser build alike.
get_filename_component(window_icon ${CMAKE_CURRENT_LIST_DIR}/icons/window-icon.bmp ABSOLUTE)
set(embed_file ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)
add_custom_command(OUTPUT window_icon_bmp.h
                   COMMAND ${CMAKE_COMMAND} -DINPUT=${window_icon} -DNAME=kWindowIconBmp
                           -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/window_icon_bmp.h
                           -P ${embed_file}
                   DEPENDS ${window_icon} ${embed_file})

# What the game, the launcher and the server share, for the native and the browser build
# alike (paths relative to common/).
set(MOX_COMMON_SOURCES program_folder.cpp desktop_scale.cpp process_setup.cpp error_cause.cpp
    win1252.cpp start_pipe.cpp player_name.cpp data_file.cpp)

# The game's sources, for the native build (game/CMakeLists.txt) and the browser build
# (web/CMakeLists.txt) alike; paths relative to game/. What differs stands apart below.
# Rules and data readers: no SDL, so they test without a window.
set(MOX_RULES_SOURCES console.cpp log_file.cpp report.cpp data_file.cpp board_data.cpp
    board_queries.cpp piece_placement.cpp board.cpp move_plan.cpp rules.cpp)
# The turn, the effects, the loop and the drawing.
set(MOX_GAME_SOURCES sprites.cpp picture_loading.cpp pixel_conversion.cpp shrunk_glyphs.cpp
    pictures.cpp drop_events.cpp frames.cpp turn.cpp
    field_effects.cpp game_loop.cpp stop_signals.cpp window_view.cpp die_source.cpp catch_up.cpp)
# The program around them.
set(MOX_MAIN_SOURCES main.cpp window_identity.cpp)
# The window's scale: from the X server natively, none in the browser.
set(MOX_NATIVE_SOURCES window_scale_x11.cpp)
set(MOX_WEB_SOURCES window_scale_web.cpp)
# Where the die comes from: always at one screen on the desktop; in the browser also from the
# page's room when it plays online (page/online.js).
set(MOX_NATIVE_GAME_SOURCES die_source_desktop.cpp)
list(APPEND MOX_WEB_SOURCES die_source_web.cpp)
# What the game tells a narrating front end: nobody on the desktop, the page in the browser.
list(APPEND MOX_NATIVE_GAME_SOURCES game_events_desktop.cpp)
list(APPEND MOX_WEB_SOURCES game_events_web.cpp)

# The game's sources, for the native build (game/CMakeLists.txt) and the browser build
# (web/CMakeLists.txt) alike; paths relative to game/. What differs stands apart below.
# The rules as pure functions: the board and the game as values, the move plan, the text of a
# coordinate file and the board's questions. No SDL, console, file or global: the online
# server plays by them too.
set(MOX_CORE_SOURCES board.cpp move_plan.cpp rules.cpp coordinates.cpp board_queries.cpp)
# A data file read whole within a bound, never blocking: for the game's readers and the server.
set(MOX_FILE_SOURCES data_file.cpp)
# The game's data readers with their console and log lines: no SDL, so they test without a
# window.
set(MOX_READER_SOURCES console.cpp log_file.cpp report.cpp board_data.cpp)
# The turn, the effects, the loop and the drawing.
set(MOX_GAME_SOURCES piece_placement.cpp sprites.cpp picture_loading.cpp pixel_conversion.cpp
    shrunk_glyphs.cpp pictures.cpp drop_events.cpp frames.cpp turn.cpp field_effects.cpp
    game_loop.cpp stop_signals.cpp window_view.cpp die_source.cpp catch_up.cpp)
# The program around them.
set(MOX_MAIN_SOURCES main.cpp window_identity.cpp)
# The window's scale: from the X server natively, none in the browser.
set(MOX_NATIVE_SOURCES window_scale_x11.cpp)
set(MOX_WEB_SOURCES window_scale_web.cpp)
# Where the die comes from: always at one screen on the desktop; in the browser also from the
# page's room when it plays online (page/online.js). Whom the game's events are told: nobody
# on the desktop, the page's narration in the browser.
set(MOX_NATIVE_GAME_SOURCES die_source_desktop.cpp game_events_desktop.cpp)
list(APPEND MOX_WEB_SOURCES die_source_web.cpp game_events_web.cpp)
# The die's seed: the clock's second on the desktop, mixed with the browser's random numbers there.
list(APPEND MOX_NATIVE_SOURCES die_seed_desktop.cpp)
list(APPEND MOX_WEB_SOURCES die_seed_web.cpp)

# The game's sources, for the native build (game/CMakeLists.txt) and the browser build
# (web/CMakeLists.txt) alike; paths relative to game/. The rules are in rules/, what only the
# desktop needs stands apart below, and the browser's own files are in web/.
# The game's data readers with their console and log lines, and the board's questions (a
# name's glyph, where a click lands): no SDL, so they test without a window.
set(MOX_READER_SOURCES console.cpp log_file.cpp report.cpp board_data.cpp board_queries.cpp)
# The turn, the effects, the loop and the drawing.
set(MOX_GAME_SOURCES piece_placement.cpp sprites.cpp picture_loading.cpp pixel_conversion.cpp
    shrunk_glyphs.cpp pictures.cpp drop_events.cpp frames.cpp turn.cpp field_effects.cpp
    game_loop.cpp new_game.cpp stop_signals.cpp window_view.cpp die_source.cpp catch_up.cpp)
# The program around them.
set(MOX_MAIN_SOURCES main.cpp window_identity.cpp)
# What only the desktop has: the window's scale from the X server, the die always rolled at
# one screen, nobody told the game's events, the die seeded by the clock. The browser's
# stand-ins are in web/ (*_web.cpp).
set(MOX_NATIVE_SOURCES window_scale_x11.cpp die_seed_desktop.cpp)
set(MOX_NATIVE_GAME_SOURCES die_source_desktop.cpp game_events_desktop.cpp)

// The names of the game folder's files, relative to it, for the game, the launcher, the
// server and the page. The build reads this file too (common/file_names.cmake, and
// web/emit_site.py for the board files), so that the install rules, the start command and the
// page use the same names: keep one `constexpr char kName[] = "…";` a line.
#pragma once

constexpr char kPlayersPath[] = "data/player.dat";
constexpr char kLogPath[] = "data/log.txt";
constexpr char kGamePath[] = "data/MOX.exe";
constexpr char kLauncherPath[] = "MOX_Start";
constexpr char kTrackPath[] = "data/coords.dat";
constexpr char kRedFieldsPath[] = "data/coords-rot.dat";
constexpr char kBlueFieldsPath[] = "data/coords-blau.dat";

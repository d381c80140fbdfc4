// The names of the files the game and the launcher share, relative to the game folder. The
// build reads this file too (common/CMakeLists.txt), so that the install rules and the start
// command use the same names: keep one `constexpr char kName[] = "…";` a line.
#pragma once

constexpr char kPlayersPath[] = "data/player.dat";
constexpr char kLogPath[] = "data/log.txt";
constexpr char kGamePath[] = "data/MOX.exe";
constexpr char kLauncherPath[] = "MOX_Start";
constexpr char kTrackPath[] = "data/coords.dat";
constexpr char kRedFieldsPath[] = "data/coords-rot.dat";
constexpr char kBlueFieldsPath[] = "data/coords-blau.dat";

// What the game tells a narrating front end (game_events.h), recorded: the tests link this in
// place of the desktop's game_events_desktop.cpp, which tells nobody.
#pragma once

#include <string>
#include <vector>

// One line an event: "rolling 1", "roll 1 3", "landing 1 7", "red 1 5", "blue 1 7", "win 1",
// "newGame Anna Bert", "state Anna Bert dice 3 4 fields 3 4 toRoll 1 winner 0".
extern std::vector<std::string> toldEvents;
// While set, each event is also printed as "> " and its line, so that a test sees where it
// falls among the transcript's lines.
extern bool toldIntoTranscript;

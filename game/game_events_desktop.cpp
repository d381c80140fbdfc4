// The desktop's window and transcript are all it tells.
#include "game_events.h"

void tellRolling(int32_t) {}
void tellEvent(const GameEvent&) {}
void tellNewGame(const Game&) {}
void tellState(const Game&, const Position&) {}

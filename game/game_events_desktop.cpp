// The desktop's transcript and window are its whole narration: nobody else is told.
#include "game_events.h"

void tellRolling(int32_t) {}
void tellEvent(const GameEvent&) {}
void tellNewGame(const Game&) {}
void tellState(const Game&, const Position&) {}

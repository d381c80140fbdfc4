// The red and blue fields: a piece that ends its move on one is shown a flashing banner and
// then goes back or forward two fields.
#pragma once

#include "game_state.h"

// Called by movePiece for the piece that has just moved, red first, then blue; each does
// nothing unless the piece stands on one of its fields. Blocks 2.7 s when it acts.
void applyRedField(GameState& state, int player);
void applyBlueField(GameState& state, int player);

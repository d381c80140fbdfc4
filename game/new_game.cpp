/*
 * Starts a round over on the shared state: dice emptied, both pieces on field 0 showing their
 * first letter's glyph, then the game told.
 */
#include "new_game.h"

#include "board_queries.h"
#include "console.h"
#include "game_events.h"
#include "piece_placement.h"
#include "sprites.h"

namespace {

void placeOnStart(const Board& board, Piece& piece, const std::vector<int32_t>& letters,
                  SDL_Surface* sheet)
{
    placeOnField(board, piece, 0);
    int32_t sheetColumns = sheet->w / kGlyphCells.width;
    // With no letters, glyph 0 is asked for.
    piece.letter = pieceGlyphColumn(letters.empty() ? 0 : letters[0], sheetColumns);
}

} // namespace

void resetGame(GameState& s)
{
    s.running = true;
    s.game.dice.clear();
    // Reads the sheets' widths, so loadPictures must have run first.
    placeOnStart(s.board, s.piece1, s.letters1, s.pictures.player1Sheet);
    printLine("Player 1 aufs Startfeld gesetzt");
    placeOnStart(s.board, s.piece2, s.letters2, s.pictures.player2Sheet);
    printLine("Player 2 aufs Startfeld gesetzt");
    tellNewGame(s.game);
}

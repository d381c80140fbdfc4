#include "frames.h"

#include "board_queries.h"
#include "shrunk_glyphs.h"
#include "sprites.h"

#include <algorithm>
#include <tuple>

namespace {

void drawPieces(const GameState& s)
{
    const Pictures& p = s.pictures;
    drawPlayer1Piece(p.screen, p.player1Sheet, s.piece1.x, s.piece1.y, s.piece1.letter,
                     kGlyphCells.player1Row);
    drawPlayer2Piece(p.screen, p.player2Sheet, s.piece2.x, s.piece2.y, s.piece2.letter,
                     kGlyphCells.player2Row);
}

// Where the chips of a name stand: chip i of size x size pixels at (x(i), y).
struct NameChips {
    int32_t size, y;
    int64_t first, spread, count;
    int64_t x(int64_t i) const { return count > 1 ? first + spread * i / (count - 1) : first; }
};

// A name that fits the plate at full size stands as it always has, centred on x = 400 one
// chip after the other. A longer one spans the plate but for the margin above and below its
// row, its chips closed up to two thirds of their width, and smaller where even that is too
// wide, so that every letter shows.
NameChips nameChips(int64_t length)
{
    const int32_t glyph = kGlyphCells.width;
    const int64_t left = kNameCenterX + int64_t(glyph) * -(length / 2);
    if (left >= kNamePlate.x && left + glyph * length <= kNamePlate.x + kNamePlate.width)
        return {glyph, kNameY, left, glyph * (length - 1), length};
    const int32_t margin = (kNamePlate.height - kGlyphCells.height) / 2;
    const int64_t room = kNamePlate.width - 2 * margin;
    // With steps of two thirds of a chip, length chips take size * (2 * length + 1) / 3.
    const int32_t size = int32_t(std::clamp<int64_t>(3 * room / (2 * length + 1), 1, glyph));
    return {size, kNameY + (kGlyphCells.height - size) / 2, kNamePlate.x + margin, room - size,
            length};
}

void drawName(const Pictures& p, int32_t player, const std::string& name,
              const std::vector<int32_t>& letters)
{
    const int64_t length = int64_t(std::min(name.size(), letters.size()));
    if (length == 0)
        return;
    SDL_Surface* sheet = player == 1 ? p.player1Sheet : p.player2Sheet;
    const int32_t columns = sheet->w / kGlyphCells.width;
    const NameChips chips = nameChips(length);
    // Without memory for the smaller copy the chips are drawn at full size, overlapping.
    SDL_Surface* shrunk = chips.size < kGlyphCells.width ? shrinkGlyphs(sheet, chips.size,
                                                                      keyColour(sheet->format))
                                                         : nullptr;
    for (int64_t i = 0; i < length; ++i) {
        // A byte without a glyph (ß) shows "?", as on the piece.
        int32_t column = pieceGlyphColumn(letters[i], columns);
        if (shrunk)
            drawShrunkGlyph(p.screen, shrunk, chips.size, int32_t(chips.x(i)), chips.y, column);
        else
            drawSheetCell(p.screen, p.player1Sheet, p.player2Sheet, player, int32_t(chips.x(i)),
                          kNameY, column);
    }
    SDL_FreeSurface(shrunk);
}

} // namespace

void drawBoardFrame(const GameState& s)
{
    const Pictures& p = s.pictures;
    drawSurface(p.screen, p.boardImage);
    const Position at = positionNow(s);
    drawDieButton(p.screen, p.dieButtonSheet, at.toRoll());
    drawDiePips(p.screen, p.pipsSheet, dieValue(s), at.lastRoller());
    drawPieces(s);
    drawDieLanded(p.screen, p.dieAnimSheet, dieColumn(s), kDieLaneY, dieValue(s) - 1,
                  at.lastRoller());
}

void drawWinnerOverlay(const GameState& s)
{
    const int32_t winner = winnerOf(s);
    if (winner == 0)
        return;
    drawWinner(s.pictures.screen, s.pictures.winnerImage);
    if (winner == 1)
        drawName(s.pictures, 1, s.game.name1, s.letters1);
    else
        drawName(s.pictures, 2, s.game.name2, s.letters2);
}

void drawRollFrame(const GameState& s, int32_t columnStep, int32_t frame)
{
    const Pictures& p = s.pictures;
    drawSurface(p.screen, p.boardImage);
    drawPieces(s);
    drawDieRolling(p.screen, p.dieAnimSheet, columnStep, kDieLaneY, frame, rollingPlayer(s));
}

void drawFlashFrame(const GameState& s, int32_t bannerCell)
{
    const Pictures& p = s.pictures;
    drawSurface(p.screen, p.boardImage);
    const int32_t roller = rollingPlayer(s);
    drawDieLanded(p.screen, p.dieAnimSheet, kDieRestColumn, kDieLaneY, dieValue(s) - 1, roller);
    drawDiePips(p.screen, p.pipsSheet, dieValue(s), roller);
    drawPieces(s);
    drawFieldBanner(p.screen, p.fieldBannerSheet, bannerCell);
}

FrameContent frameContent(const GameState& s)
{
    auto shown = [](const Piece& p) {
        return FrameContent::Piece{p.x, p.y, p.letter};
    };
    const Position at = positionNow(s);
    return {at.toRoll(), at.lastRoller(), dieValue(s), dieColumn(s), shown(s.piece1),
            shown(s.piece2), at.winner == 1, at.winner == 2};
}

bool operator==(const FrameContent& a, const FrameContent& b)
{
    auto fields = [](const FrameContent& f) {
        return std::tie(f.nextMover, f.rollingPlayer, f.dieValue, f.dieColumn, f.piece1.x,
                        f.piece1.y, f.piece1.letter, f.piece2.x, f.piece2.y, f.piece2.letter,
                        f.player1Won, f.player2Won);
    };
    return fields(a) == fields(b);
}

#include "frames.h"

#include "board_data.h"
#include "sprites.h"

#include <tuple>

namespace {

void drawPieces(const GameState& s)
{
    const Pictures& p = s.pictures;
    drawPlayer1Piece(p.screen, p.player1Sheet, s.player1.x, s.player1.y, s.player1.letter,
                     s.player1.sheetY);
    drawPlayer2Piece(p.screen, p.player2Sheet, s.player2.x, s.player2.y, s.player2.letter,
                     s.player2.sheetY);
}

void drawName(const Pictures& p, int32_t player, const std::string& name,
              const std::vector<int32_t>& letters)
{
    int32_t length = int32_t(name.size());
    for (int32_t i = 0; i < length; ++i)
        drawSheetCell(p.screen, p.player1Sheet, p.player2Sheet, player,
                      kNameCenterX + kGlyphCells.width * (i - length / 2), kNameY, letters[i]);
}

} // namespace

void drawBoardFrame(const GameState& s)
{
    const Pictures& p = s.pictures;
    drawSurface(p.screen, p.boardImage);
    drawDieButton(p.screen, p.dieButtonSheet, s.turn.nextMover());
    drawDiePips(p.screen, p.pipsSheet, s.dieValue, s.turn.rollingPlayer());
    drawPieces(s);
    drawDieLanded(p.screen, p.dieAnimSheet, s.dieColumn, kDieLaneY, s.dieValue - 1,
                  s.turn.rollingPlayer());
}

void drawWinnerOverlay(const GameState& s)
{
    if (!s.player1Won && !s.player2Won)
        return;
    drawWinner(s.pictures.screen, s.pictures.winnerImage);
    if (s.player1Won)
        drawName(s.pictures, 1, player1Name, player1Letters);
    else
        drawName(s.pictures, 2, player2Name, player2Letters);
}

void drawRollFrame(const GameState& s, int32_t columnStep, int32_t frame)
{
    const Pictures& p = s.pictures;
    drawSurface(p.screen, p.boardImage);
    drawPieces(s);
    drawDieRolling(p.screen, p.dieAnimSheet, columnStep, kDieLaneY, frame,
                   s.turn.rollingPlayer());
}

void drawFlashFrame(const GameState& s, int32_t bannerCell)
{
    const Pictures& p = s.pictures;
    drawSurface(p.screen, p.boardImage);
    drawDieLanded(p.screen, p.dieAnimSheet, kDieRestColumn, kDieLaneY, s.dieValue - 1,
                  s.turn.rollingPlayer());
    drawDiePips(p.screen, p.pipsSheet, s.dieValue, s.turn.rollingPlayer());
    drawPieces(s);
    drawFieldBanner(p.screen, p.fieldBannerSheet, bannerCell);
}

FrameContent frameContent(const GameState& s)
{
    auto shown = [](const Player& p) {
        return FrameContent::Piece{p.x, p.y, p.letter, p.sheetY};
    };
    return {s.turn.nextMover(), s.turn.rollingPlayer(), s.dieValue, s.dieColumn,
            shown(s.player1), shown(s.player2), s.player1Won, s.player2Won};
}

bool operator==(const FrameContent& a, const FrameContent& b)
{
    auto fields = [](const FrameContent& f) {
        return std::tie(f.nextMover, f.rollingPlayer, f.dieValue, f.dieColumn, f.piece1.x,
                        f.piece1.y, f.piece1.letter, f.piece1.sheetY, f.piece2.x, f.piece2.y,
                        f.piece2.letter, f.piece2.sheetY, f.player1Won, f.player2Won);
    };
    return fields(a) == fields(b);
}

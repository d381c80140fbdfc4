#include "frames.h"

#include "board_data.h"
#include "sprites.h"

namespace {

constexpr int32_t kDieLaneY = 500;
constexpr int32_t kNameCenterX = 400, kNameY = 300;

void drawPieces(const GameState& s)
{
    const Pictures& p = s.pictures;
    drawPlayer1Piece(p.screen, p.player1Sheet, s.player1.getX(), s.player1.getY(),
                     s.player1.getLetter(), s.player1.getSheetY());
    drawPlayer2Piece(p.screen, p.player2Sheet, s.player2.getX(), s.player2.getY(),
                     s.player2.getLetter(), s.player2.getSheetY());
}

void drawName(const Pictures& p, int32_t player, const std::string& name,
              const std::vector<int32_t>& letters)
{
    int32_t length = int32_t(name.size());
    for (int32_t i = 0; i < length; ++i)
        drawSheetCell(p.screen, p.player1Sheet, p.player2Sheet, player,
                      kNameCenterX + kGlyphSize * (i - length / 2), kNameY, letters[i]);
}

} // namespace

void drawBoardFrame(const GameState& s)
{
    const Pictures& p = s.pictures;
    drawSurface(p.screen, p.boardImage);
    drawDieButton(p.screen, p.dieButtonSheet, s.nextMover);
    drawDiePips(p.screen, p.pipsSheet, s.dieValue, s.rollingPlayer);
    drawPieces(s);
    drawDieLanded(p.screen, p.dieAnimSheet, s.dieColumn, kDieLaneY, s.dieValue - 1,
                  s.rollingPlayer);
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

void drawRollFrame(const GameState& s, int32_t frame, int32_t cell)
{
    const Pictures& p = s.pictures;
    drawSurface(p.screen, p.boardImage);
    drawPieces(s);
    drawDieRolling(p.screen, p.dieAnimSheet, frame, kDieLaneY, cell, s.rollingPlayer);
}

void drawFlashFrame(const GameState& s, int32_t bannerCell)
{
    const Pictures& p = s.pictures;
    drawSurface(p.screen, p.boardImage);
    drawDieLanded(p.screen, p.dieAnimSheet, kDieRestColumn, kDieLaneY, s.dieValue - 1,
                  s.rollingPlayer);
    drawDiePips(p.screen, p.pipsSheet, s.dieValue, s.rollingPlayer);
    drawPieces(s);
    drawFieldBanner(p.screen, p.fieldBannerSheet, bannerCell);
}

// Where everything stands in the 800 x 600 window and how the sprite sheets are cut: read by
// the click tests and by the drawing alike, so that a button is hit where it is drawn.
#pragma once

#include <cstdint>

inline constexpr int32_t kWindowWidth = 800, kWindowHeight = 600;

// A rectangle of window pixels, top left corner and size.
struct Area {
    int32_t x, y, width, height;
};

// A click counts only strictly inside: the left column and top row of an area are no hit.
constexpr bool isStrictlyInside(const Area& area, int32_t x, int32_t y)
{
    return x > area.x && x < area.x + area.width && y > area.y && y < area.y + area.height;
}

// A sprite sheet: cells of one size side by side, column c starting at x = c * width, in the
// rows (source y) of player 1 and player 2; sheets without a row per player use row 0 twice.
struct SheetCells {
    int32_t width, height;
    int32_t player1Row, player2Row;
};

inline constexpr SheetCells kPipsCells{100, 100, 0, 100};
inline constexpr SheetCells kDieButtonCells{94, 88, 0, 0};
inline constexpr SheetCells kRollingDieCells{75, 77, 0, 77};
inline constexpr SheetCells kLandedDieCells{75, 77, 154, 231};
inline constexpr SheetCells kBannerCells{271, 192, 0, 0};
inline constexpr SheetCells kWinnerCells{499, 389, 0, 0};
inline constexpr SheetCells kGlyphCells{30, 30, 0, 0};

// Fixed places of the drawn cells; the hit area of the die button is its drawn cell.
inline constexpr Area kDieButton{635, 198, kDieButtonCells.width, kDieButtonCells.height};
inline constexpr Area kPipsPanel{620, 340, kPipsCells.width, kPipsCells.height};
inline constexpr Area kBanner{264, 204, kBannerCells.width, kBannerCells.height};
inline constexpr Area kWinnerPicture{150, 105, kWinnerCells.width, kWinnerCells.height};

// The two end-menu buttons inside the winner picture.
inline constexpr Area kNewGameButton{290, 431, 98, 56};
inline constexpr Area kQuitButton{414, 431, 99, 56};

// A piece stands right of and below its field's point: player 1 left, player 2 right.
inline constexpr int32_t kPiece1OffsetX = 15, kPiece2OffsetX = 55, kPieceOffsetY = 40;

// The die travels along y = 500, x = step * 10; once a game has a roll it rests at step 59,
// before that it is parked at step 1000, far right of the window.
inline constexpr int32_t kDieLaneY = 500;
inline constexpr int32_t kDieStepWidth = 10;
inline constexpr int32_t kDieRestColumn = 59;
inline constexpr int32_t kDieParked = 1000;

// The winner's name, one glyph after the other, centred on x = 400, on the light plate of the
// winner picture; a name too long for the plate at that spacing is closed up to fit it.
inline constexpr int32_t kNameCenterX = 400, kNameY = 300;
inline constexpr Area kNamePlate{184, 290, 431, 50};

#include "field_effects.h"

#include "board_data.h"
#include "board_queries.h"
#include "console.h"
#include "drop_events.h"
#include "piece_placement.h"
#include "frames.h"
#include "window_view.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kFlashes = 3;
constexpr Uint32 kBannerPauseMs = 200;
constexpr Uint32 kPauseBeforeMoveMs = 1500;
constexpr int32_t kAlternateBannerCell = 2;

struct FieldEffect {
    bool (*isOnField)(int32_t, int32_t, std::vector<int32_t>, std::vector<int32_t>);
    const std::vector<int32_t>& xs;
    const std::vector<int32_t>& ys;
    int32_t bannerCell;
    int32_t step;
    const char* colourWord;
};

void apply(GameState& s, int player, const FieldEffect& effect)
{
    Player& piece = pieceOf(s, player);
    if (!effect.isOnField(piece.x, piece.y, effect.xs, effect.ys))
        return;
    printLine("P" + std::to_string(player) + " ist auf " + effect.colourWord + " Feld");
    for (int flash = 0; flash < kFlashes; ++flash) {
        for (int32_t cell : {kAlternateBannerCell, effect.bannerCell}) {
            drawFlashFrame(s, cell);
            showFrame(s.pictures);
            s.pause(kBannerPauseMs);
        }
        dropPendingEvents();
    }
    s.pause(kPauseBeforeMoveMs);
    // A click in the pause before the move would otherwise start a roll once the move is over.
    dropPendingEvents();
    // A red field near the start must not send a piece before field 0.
    placeOnField(piece, std::max(piece.trackIndex + effect.step, int32_t(0)));
}

} // namespace

void applyRedField(GameState& s, int player)
{
    apply(s, player, {isOnRedField, redFieldX, redFieldY, 1, -2, "rotem"});
}

void applyBlueField(GameState& s, int player)
{
    apply(s, player, {isOnBlueField, blueFieldX, blueFieldY, 0, +2, "blauem"});
}

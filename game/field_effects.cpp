#include "field_effects.h"

#include "board_data.h"
#include "console.h"
#include "drop_events.h"
#include "frames.h"
#include "game_events.h"
#include "piece_placement.h"
#include "window_view.h"

#include <string>

namespace {

constexpr int kFlashes = 3;
constexpr Uint32 kBannerPauseMs = 200;
constexpr Uint32 kPauseBeforeMoveMs = 1500;
constexpr int32_t kAlternateBannerCell = 2;

struct FieldLook {
    int32_t bannerCell;
    const char* colourWord;
};

FieldLook lookOf(FieldColour colour)
{
    return colour == FieldColour::Red ? FieldLook{1, "rotem"} : FieldLook{0, "blauem"};
}

} // namespace

void playFieldStep(GameState& s, int player, const FieldStep& step)
{
    FieldLook look = lookOf(step.colour);
    printLine("P" + std::to_string(player) + " ist auf " + look.colourWord + " Feld");
    tellEvent({step.colour == FieldColour::Red ? GameEvent::Kind::RedStep : GameEvent::Kind::BlueStep,
               player, step.to});
    for (int flash = 0; flash < kFlashes; ++flash) {
        for (int32_t cell : {kAlternateBannerCell, look.bannerCell}) {
            drawFlashFrame(s, cell);
            showFrame(s.pictures);
            s.pause(kBannerPauseMs);
        }
        dropPendingEvents();
    }
    s.pause(kPauseBeforeMoveMs);
    // A click in the pause before the move would otherwise start a roll once the move is over.
    dropPendingEvents();
    placeOnField(pieceOf(s, player), step.to);
}

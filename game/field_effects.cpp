/*
 * Prints the field line, tells the page, flashes the banner, pauses, then moves the piece.
 */
#include "field_effects.h"

#include "console.h"
#include "drop_events.h"
#include "frames.h"
#include "game_events.h"
#include "piece_placement.h"
#include "window_view.h"

#include <string>

namespace {

// Three flashes of two 200 ms frames take 1200 ms; with the 1500 ms pause that makes the 2.7 s.
constexpr int kFlashes = 3;
constexpr Uint32 kBannerPauseMs = 200;
constexpr Uint32 kPauseBeforeMoveMs = 1500;
constexpr int32_t kAlternateBannerCell = 2;

struct FieldLook {
    int32_t bannerCell;
    const char* colourWord;
};

FieldLook lookOf(GameEvent::Kind step)
{
    // RedStep shows banner cell 1, and any other kind shows cell 0.
    return step == GameEvent::Kind::RedStep ? FieldLook{1, "rotem"} : FieldLook{0, "blauem"};
}

} // namespace

void playFieldStep(GameState& s, const GameEvent& step)
{
    FieldLook look = lookOf(step.kind);
    printLine("P" + std::to_string(step.player) + " ist auf " + look.colourWord + " Feld");
    tellEvent(step);
    for (int flash = 0; flash < kFlashes; ++flash) {
        // Each flash shows cell 2, then the field's own cell.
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
    // step.value is the field that the rules' step ends on.
    placeOnField(s.board, pieceOf(s, step.player), step.value);
}

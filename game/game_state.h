// Everything one run of the game changes: the pieces, whose turn it is, the die, the win
// flags and the pictures. main owns the one instance and hands it to the turn and the field
// effects.
#pragma once

#include "player.h"

#include <SDL/SDL.h>

#include <array>
#include <cstdint>
#include <optional>

struct Pictures {
    SDL_Surface* screen = nullptr;  // SDL's video surface; never freed by the game
    SDL_Surface* boardImage = nullptr;
    SDL_Surface* pipsSheet = nullptr;
    SDL_Surface* dieButtonSheet = nullptr;
    SDL_Surface* player1Sheet = nullptr;
    SDL_Surface* player2Sheet = nullptr;
    SDL_Surface* fieldBannerSheet = nullptr;
    SDL_Surface* dieAnimSheet = nullptr;
    SDL_Surface* winnerImage = nullptr;
};

// The landed die rests at x = dieColumn * 10; before a game's first roll it is parked far
// outside the window.
inline constexpr int32_t kDieParked = 1000;
inline constexpr int32_t kDieRestColumn = 59;

// Every value the frame of a pass is drawn from: the turn, the die, both pieces, the win.
using FrameContent = std::array<int32_t, 14>;

struct GameState {
    bool running = true;
    Player player1, player2;
    int32_t nextMover = 1;
    int32_t rollCount = 0;
    int32_t rollingPlayer = 1;
    int32_t dieValue = 0;  // 0: no roll yet in this game
    int32_t dieColumn = kDieParked;
    bool player1Won = false;
    bool player2Won = false;
    int32_t clickX = 0, clickY = 0;
    Pictures pictures;
    std::optional<FrameContent> shownFrame;  // as the window shows it now; none yet
    // The animations' pauses go through here, so that tests can play a whole game without
    // waiting for it.
    void (*pause)(Uint32 ms) = SDL_Delay;
};

// The piece of player 1 or 2.
inline Player& pieceOf(GameState& state, int player)
{
    return player == 1 ? state.player1 : state.player2;
}

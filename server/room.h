// One room as the server keeps it: two seats and the current game, whose dice the rules
// (rules/rules.h) play as the game's own turn does. No network and no store: the lobby asks it
// whether a wish may be granted, stores the change, and only then applies it here.
#pragma once

#include "rules.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Why a wish is refused; each has its error code on the wire (server_message.h).
enum class Refusal { None, Bad, Turn, Stale, Full, Unknown, Store, Rate, Busy, Left, Moved };

// The tokens a seat held before its current one that are still recognised: a device that
// resumes with one is told the seat went on elsewhere.
inline constexpr size_t kRetiredTokens = 8;

struct Seat {
    bool taken = false;
    bool left = false;     // left for good: the token no longer works
    std::string name;      // Windows-1252 bytes, as player_name.h makes them
    std::string token;
    std::vector<std::string> retired;  // tokens it held before, oldest first, at most kRetiredTokens
};

class Room;

// Why a stored roll n with die cannot be the room's next one, or empty when it can: what both
// stores check before they replay a room's dice.
std::string storedRollFault(const Room& room, int64_t n, int64_t die);

class Room {
public:
    std::string id;
    std::array<Seat, 2> seats;  // seats[0] is seat 1, who opens every game
    int32_t game = 1;
    int64_t touched = 0;        // seconds since the epoch of the last stored change

    const std::vector<int32_t>& dice() const { return dice_; }
    // The current game as the rules take it: the seats' names and the dice.
    Game currentGame() const { return {seats[0].name, seats[1].name, dice_}; }
    // The field a seat's piece stands on (kGoalIndex for a winner).
    int32_t field(int seat) const { return at_.field[size_t(seat - 1)]; }
    // 0 while nobody has won, else the winner's seat.
    int winner() const { return at_.winner; }
    // The seat whose piece the next roll moves.
    int seatToRoll() const { return at_.toRoll(); }
    // Both seats taken and neither left: only then may anyone roll.
    bool playing() const;
    // The seat a token belongs to, 0 for none (a left seat's token is void).
    int seatOfToken(const std::string& token) const;
    // Whether a token is that of a seat its player left.
    bool leftWith(const std::string& token) const;
    // The seat that held a token before its current one, 0 for none.
    int seatThatHeld(const std::string& token) const;
    // Seat gets a fresh token; its current one is retired.
    void rotateToken(int seat, std::string fresh);

    // Whether `seat` (0: no seat) may roll the n-th roll of game `game`.
    Refusal checkRoll(int seat, int32_t game, int32_t n) const;
    // Whether `seat` may start the game after `game`: after a win, with both players still
    // in the room. Stale: an old wish, silently ignored.
    Refusal checkNewGame(int seat, int32_t game) const;

    // The die of the next roll, played by the rules on board for the seat whose turn it is; a
    // die they do not play (no face, or after a win) changes nothing.
    void addDie(const Board& board, int32_t die);
    // Game `number` from its start: no dice, both pieces on field 0.
    void startGame(int32_t number);

private:
    std::vector<int32_t> dice_;
    Position at_;  // positionOf the board and currentGame(), kept with the dice
};

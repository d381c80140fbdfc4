#include "room.h"

bool Room::playing() const
{
    for (const Seat& s : seats)
        if (!s.taken || s.left)
            return false;
    return true;
}

int Room::seatOfToken(const std::string& token) const
{
    for (int i = 0; i < 2; ++i) {
        const Seat& s = seats[i];
        if (s.taken && !s.left && !token.empty() && s.token == token)
            return i + 1;
    }
    return 0;
}

bool Room::leftWith(const std::string& token) const
{
    for (const Seat& s : seats)
        if (s.taken && s.left && !token.empty() && s.token == token)
            return true;
    return false;
}

Refusal Room::checkRoll(int seat, int32_t wantedGame, int32_t n) const
{
    if (seat == 0)
        return Refusal::Turn;
    if (wantedGame != game || n != int32_t(dice_.size()) + 1)
        return Refusal::Stale;
    if (winner() != 0 || !playing() || seat != seatToRoll())
        return Refusal::Turn;
    return Refusal::None;
}

Refusal Room::checkNewGame(int seat, int32_t wantedGame) const
{
    if (seat == 0)
        return Refusal::Turn;
    if (wantedGame != game)
        return Refusal::Stale;
    return winner() != 0 && playing() ? Refusal::None : Refusal::Turn;
}

void Room::addDie(const Board& board, int32_t die)
{
    Turn turn = applyDie(board, currentGame(), die);
    if (turn.events.empty())
        return;
    dice_ = std::move(turn.game.dice);
    at_ = turn.after;
}

void Room::startGame(int32_t number)
{
    game = number;
    dice_.clear();
    at_ = Position();
}

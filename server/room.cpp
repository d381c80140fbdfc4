#include "room.h"

#include "move_plan.h"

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
    if (winner_ != 0 || !playing() || seat != seatToRoll())
        return Refusal::Turn;
    return Refusal::None;
}

Refusal Room::checkNewGame(int seat, int32_t wantedGame) const
{
    if (seat == 0)
        return Refusal::Turn;
    if (wantedGame != game)
        return Refusal::Stale;
    return winner_ != 0 && playing() ? Refusal::None : Refusal::Turn;
}

void Room::addDie(int32_t die)
{
    int seat = seatToRoll();
    MovePlan plan = planMove(fields_[seat - 1], die);
    fields_[seat - 1] = fieldAfter(plan);
    if (plan.wins)
        winner_ = seat;
    dice_.push_back(die);
}

void Room::startGame(int32_t number)
{
    game = number;
    dice_.clear();
    fields_[0] = fields_[1] = 0;
    winner_ = 0;
}

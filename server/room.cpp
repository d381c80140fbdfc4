/*
 * Answers the lobby's questions about a room's seats and tokens, and keeps the current game's dice
 * in step with the piece positions the rules compute. The check functions only decide. addDie and
 * startGame change the room once the lobby has stored the change, and storedRollFault vets each
 * stored roll before a store replays it through addDie.
 */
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
        // The empty check stops a wish without a token from matching a seat whose token is also
        // empty. Seats are numbered from 1, so index 0 answers 1.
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

int Room::seatThatHeld(const std::string& token) const
{
    for (int i = 0; i < 2; ++i)
        for (const std::string& t : seats[i].retired)
            if (t == token)
                return i + 1;
    return 0;
}

void Room::rotateToken(int seat, std::string fresh)
{
    Seat& s = seats[size_t(seat - 1)];
    // The current token goes to the back, so retired stays oldest first. With kRetiredTokens at 8,
    // the ninth push drops the front and the list stays at eight.
    s.retired.push_back(std::move(s.token));
    if (s.retired.size() > kRetiredTokens)
        s.retired.erase(s.retired.begin());
    s.token = std::move(fresh);
}

Refusal Room::checkRoll(int seat, int32_t wantedGame, int32_t n) const
{
    if (seat == 0)
        return Refusal::Turn;
    // n must be exactly one past the dice held: with 4 dice only n = 5 passes. An older or later
    // roll, or one for another game, is Stale rather than Turn.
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
    // A die the rules do not play yields no events, and dice_ and at_ stay as they were, so the
    // two never disagree.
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

std::string storedRollFault(const Room& room, int64_t n, int64_t die)
{
    if (n != int64_t(room.dice().size()) + 1)
        return "roll " + std::to_string(n) + " after " + std::to_string(room.dice().size());
    if (die < kLowestFace || die > kHighestFace)
        return "a die of " + std::to_string(die);
    // A stored roll is only valid once the second seat is taken and before anyone has won.
    if (room.winner() != 0 || !room.seats[1].taken)
        return "a roll after the game was won or before anyone joined";
    return {};
}

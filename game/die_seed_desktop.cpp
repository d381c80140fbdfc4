// The desktop game's seed is the clock's second, kept as the game has always had it.
#include "die_seed.h"

#include <ctime>

unsigned dieSeed()
{
    return unsigned(std::time(nullptr));
}

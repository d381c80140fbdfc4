// The seed of the game's rand(), taken by main once before the first roll: the second of the
// clock on the desktop (die_seed_desktop.cpp), as the game always seeded it; in the browser
// (die_seed_web.cpp) mixed with the browser's random numbers, so that two games started in the
// same second roll differently.
#pragma once

unsigned dieSeed();

// Emptying the event queue while an animation runs, so that nothing done meanwhile acts
// afterwards.
#pragma once

// Takes every pending event off the queue and drops it; a left-button press prints
// "MAUSKLICK". It drops keys and close requests too, not only clicks: the players wait for the
// animation, and nothing done meanwhile may act once it ends. Never waits for an event.
void drainClicks();

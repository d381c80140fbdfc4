// Emptying the event queue while an animation runs, so that nothing done meanwhile acts
// afterwards.
#pragma once

// Takes every pending event off the queue and drops it; a left-button press prints
// "MAUSKLICK". A close request or Escape taken here is lost on purpose: the players wait for
// the animation. Never waits for an event.
void drainClicks();

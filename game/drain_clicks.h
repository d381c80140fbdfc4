// Emptying the event queue while an animation runs, so that nothing done meanwhile acts
// afterwards.
#pragma once

// Takes every pending event off the queue and drops it; a left-button press prints
// "MAUSKLICK". Named for the clicks it reports, it drops every event, keys and close requests
// too, because the players wait for the animation and nothing they did meanwhile may act
// once it ends. Never waits for an event.
void drainClicks();

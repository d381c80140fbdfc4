// Emptying the event queue while an animation runs, so that nothing done meanwhile acts
// afterwards.
#pragma once

// Called by the roll and the field effects during their animations: takes every pending
// event off the queue and drops it, clicks, keys and close requests alike, since nothing done
// meanwhile may act once the animation ends; a left-button press prints "MAUSKLICK". Never
// waits for an event.
void dropPendingEvents();

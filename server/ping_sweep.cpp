#include "ping_sweep.h"

#include "ws_session.h"

void PingSweep::add(WsSession& s)
{
    s.sweepNext_ = first_;
    s.sweepPrev_ = nullptr;
    if (first_)
        first_->sweepPrev_ = &s;
    first_ = &s;
    s.inSweep_ = true;
}

void PingSweep::remove(WsSession& s)
{
    if (!s.inSweep_)
        return;
    if (s.sweepPrev_)
        s.sweepPrev_->sweepNext_ = s.sweepNext_;
    else
        first_ = s.sweepNext_;
    if (s.sweepNext_)
        s.sweepNext_->sweepPrev_ = s.sweepPrev_;
    s.sweepPrev_ = s.sweepNext_ = nullptr;
    s.inSweep_ = false;
}

void PingSweep::tick()
{
    // A session only starts asynchronous work here and leaves the list in its destructor,
    // never during the walk.
    for (WsSession* s = first_; s; s = s->sweepNext_)
        s->sweep();
}

#include "ping_sweep.h"

#include "ws_connection.h"

void PingSweep::add(WsConnection& s)
{
    s.sweepNext_ = first_;
    s.sweepPrev_ = nullptr;
    if (first_)
        first_->sweepPrev_ = &s;
    first_ = &s;
    s.inSweep_ = true;
}

void PingSweep::remove(WsConnection& s)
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
    // A connection only starts asynchronous work here and leaves the list in its destructor,
    // never during the walk.
    for (WsConnection* s = first_; s; s = s->sweepNext_)
        s->sweep();
}

#include "ping_sweep.h"

void PingSweep::add(Swept& s)
{
    s.next_ = first_;
    s.prev_ = nullptr;
    if (first_)
        first_->prev_ = &s;
    first_ = &s;
    s.listed_ = true;
}

void PingSweep::remove(Swept& s)
{
    if (!s.listed_)
        return;
    if (s.prev_)
        s.prev_->next_ = s.next_;
    else
        first_ = s.next_;
    if (s.next_)
        s.next_->prev_ = s.prev_;
    s.prev_ = s.next_ = nullptr;
    s.listed_ = false;
}

// A connection only starts asynchronous work here and leaves the list in its destructor,
// never during the walk.
void PingSweep::tick()
{
    for (Swept* s = first_; s; s = s->next_)
        s->sweep();
}

void PingSweep::checkSilence()
{
    auto now = std::chrono::steady_clock::now();
    for (Swept* s = first_; s; s = s->next_)
        s->checkSilence(now);
}

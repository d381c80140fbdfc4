/*
 * Counts open connections per address in a map. take hands out a move-only Slot that lowers its
 * address's count when released, and the entry is erased at zero.
 */
#include "address_limit.h"

AddressLimit::Slot& AddressLimit::Slot::operator=(Slot&& other) noexcept
{
    if (this != &other) {
        release();
        owner_ = other.owner_;
        address_ = std::move(other.address_);
        other.owner_ = nullptr;
    }
    return *this;
}

void AddressLimit::Slot::release()
{
    if (!owner_)
        return;
    auto it = owner_->counts_.find(address_);
    if (it != owner_->counts_.end() && --it->second <= 0)
        owner_->counts_.erase(it);
    owner_ = nullptr;
}

AddressLimit::Slot AddressLimit::take(const std::string& address)
{
    int& count = counts_[address];
    if (count >= limit_)
        return Slot();
    ++count;
    return Slot(this, address);
}

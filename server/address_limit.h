// How many connections each address holds at once, so that one machine cannot take all of
// the server's sockets.
#pragma once

#include <map>
#include <string>

class AddressLimit {
public:
    explicit AddressLimit(int perAddress) : limit_(perAddress) {}

    // A counted connection; its destructor gives the place back.
    class Slot {
    public:
        Slot() = default;
        Slot(AddressLimit* owner, std::string address) : owner_(owner), address_(std::move(address)) {}
        Slot(Slot&& other) noexcept : owner_(other.owner_), address_(std::move(other.address_)) { other.owner_ = nullptr; }
        Slot& operator=(Slot&& other) noexcept;
        ~Slot() { release(); }
        explicit operator bool() const { return owner_ != nullptr; }
        const std::string& address() const { return address_; }

    private:
        void release();
        AddressLimit* owner_ = nullptr;
        std::string address_;
    };

    // A slot for one more connection from address, or an empty one when it has its limit.
    Slot take(const std::string& address);

private:
    int limit_;
    std::map<std::string, int> counts_;
};

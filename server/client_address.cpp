/*
 * Normalizes client addresses. A mapped IPv4 address is unmapped, IPv6 is cut to its /64 for
 * counting, and IPv6 is bracketed for URLs.
 */
#include "client_address.h"

namespace ip = boost::asio::ip;

std::string plainAddress(const ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return ip::make_address_v4(ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

std::string plainAddress(const std::string& text)
{
    boost::system::error_code ec;
    ip::address address = ip::make_address(text, ec);
    // Text that is no address gives empty, which callers test for.
    return ec ? std::string() : plainAddress(address);
}

std::string countedAddress(const std::string& plain)
{
    boost::system::error_code ec;
    ip::address address = ip::make_address(plain, ec);
    if (ec || !address.is_v6())
        return plain;
    ip::address_v6::bytes_type bytes = address.to_v6().to_bytes();
    // Zeroing bytes 8 to 15 keeps the first 64 bits, so 2001:db8:1:2:aaaa::5 becomes
    // 2001:db8:1:2::/64.
    for (size_t i = 8; i < bytes.size(); ++i)
        bytes[i] = 0;
    return ip::address_v6(bytes).to_string() + "/64";
}

std::string urlHost(const ip::address& address)
{
    return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

// Addresses as the server counts and compares them: an IPv4-mapped IPv6 address is its IPv4
// address (a server bound to :: sees IPv4 clients so), and an IPv6 client is counted by its
// /64, the least a host is given, so that one host cannot pose as thousands of clients.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <string>

// The address as text, a mapped IPv4 address unmapped.
std::string plainAddress(const boost::asio::ip::address& address);

// The same for an address in text (a --proxy, an X-Forwarded-For value); empty when it is none.
std::string plainAddress(const std::string& text);

// What the limits count an address as: IPv4 as it is, IPv6 by its /64 ("2001:db8:1:2::/64").
std::string countedAddress(const std::string& plain);

// The address as the host of a URL: IPv6 in brackets.
std::string urlHost(const boost::asio::ip::address& address);

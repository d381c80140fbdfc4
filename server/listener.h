// Accepts sockets on the server's one port and hands each to an HTTP connection, once its
// address has a place under the limit.
#pragma once

#include "server_context.h"

#include <boost/asio.hpp>
#include <boost/beast/core/error.hpp>

#include <memory>

class Listener : public std::enable_shared_from_this<Listener> {
public:
    // Throws boost::system::system_error when the address cannot be bound.
    Listener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
             ServerContext& context);
    void run();
    void stop();
    uint16_t port() const;

private:
    void accept();
    void onAccept(boost::beast::error_code ec, boost::asio::ip::tcp::socket socket);

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retry_;
    ServerContext& context_;
};

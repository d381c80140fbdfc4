/*
 * Accepts TCP connections in a chain of asynchronous accepts, each handler starting the next, and
 * hands each socket to a new HttpConnection. A socket from an address that is not a proxy must
 * first take a slot from the address limit, or it is closed unread. stop() closes the acceptor and
 * cancels the retry timer, which ends the chain. The handlers hold shared_from_this, so the
 * Listener must be owned by a shared_ptr before run().
 */
#include "listener.h"

#include "client_address.h"
#include "http_connection.h"

#include <cstdio>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

Listener::Listener(asio::io_context& io, const tcp::endpoint& endpoint, ServerContext& context)
    : io_(io), acceptor_(io), retry_(io), context_(context)
{
    acceptor_.open(endpoint.protocol());
    // Lets a restarted server bind the port while old connections on it linger in TIME_WAIT.
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
}

uint16_t Listener::port() const
{
    return acceptor_.local_endpoint().port();
}

void Listener::run()
{
    accept();
}

void Listener::stop()
{
    boost::system::error_code ec;
    acceptor_.close(ec);
    retry_.cancel();
}

void Listener::accept()
{
    acceptor_.async_accept(io_, boost::beast::bind_front_handler(&Listener::onAccept, shared_from_this()));
}

void Listener::onAccept(boost::beast::error_code ec, tcp::socket socket)
{
    // A handler queued before stop() may still arrive without an error, so the closed acceptor
    // also ends the chain.
    if (ec == asio::error::operation_aborted || !acceptor_.is_open())
        return;
    if (ec) {
        // Out of descriptors, say: the pending connection waits in the backlog until some
        // close, instead of the loop spinning on the same failure.
        std::fprintf(stderr, "mox-server: accept: %s\n", ec.message().c_str());
        retry_.expires_after(std::chrono::milliseconds(100));
        retry_.async_wait([self = shared_from_this()](boost::beast::error_code e) {
            if (!e)
                self->accept();
        });
        return;
    }
    boost::system::error_code endpointError;
    auto remote = socket.remote_endpoint(endpointError);
    // A peer that is already gone has no endpoint, so its socket is dropped and accepting goes on.
    if (endpointError)
        return accept();
    std::string address = plainAddress(remote.address());
    AddressLimit::Slot slot;
    // A proxy's connection takes no slot here, because its pages are counted by their forwarded
    // address at the upgrade.
    if (!context_.isProxy(address)) {
        slot = context_.limit.take(countedAddress(address));
        if (!slot) {
            socket.close(endpointError);
            return accept();
        }
    }
    socket.set_option(tcp::no_delay(true), endpointError);
    std::make_shared<HttpConnection>(std::move(socket), context_, std::move(slot))->run();
    accept();
}

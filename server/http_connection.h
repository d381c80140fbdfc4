// One HTTP connection: the site's files, a fresh room id at /api/room, and the upgrade of
// /ws?room=<id> to a room's WebSocket after its Origin is checked.
#pragma once

#include "address_limit.h"
#include "server_context.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <memory>
#include <optional>

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    // slot: the connection's place under its address's limit; empty for a balancer's
    // connection, whose pages are counted by their forwarded address at the upgrade.
    HttpConnection(boost::asio::ip::tcp::socket&& socket, ServerContext& context, AddressLimit::Slot slot);
    void run();

private:
    void read();
    void onRead(boost::beast::error_code ec, size_t bytes);
    void upgrade(boost::beast::http::request<boost::beast::http::empty_body> request);
    template <class Response> void respond(Response&& response);
    void onWrite(bool keepAlive, boost::beast::error_code ec, size_t bytes);

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
    std::shared_ptr<void> response_;
    ServerContext& context_;
    AddressLimit::Slot slot_;
    std::string peerAddress_;
};

// One HTTP connection: the site's files from the table made at start, a fresh room id at
// /api/room, and the upgrade of /ws?room=<id> to a room's WebSocket after its Origin is
// checked. Answers are written as they are kept: the status line, the file's header lines
// made at start, the connection's line and the body, in one gathered write.
#pragma once

#include "address_limit.h"
#include "server_context.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
    void respondText(boost::beast::http::status status, std::string body,
                     const char* type = "text/plain; charset=utf-8", const char* extra = "");
    // headers and body must outlive the write: the site's, or this connection's own.
    void respond(boost::beast::http::status status, std::string_view headers, std::string_view body);
    void onWrite(boost::beast::error_code ec, size_t bytes);

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
    std::string text_;         // the body of an answer that is not a site file
    std::string textHeaders_;
    bool head_ = false;        // the request was HEAD: no body is sent
    bool keepAlive_ = false;
    bool oldVersion_ = false;  // HTTP/1.0, which keeps the connection only when told so
    ServerContext& context_;
    AddressLimit::Slot slot_;
    std::string peerAddress_;
};

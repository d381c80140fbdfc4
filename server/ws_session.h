// One page's WebSocket in a room: reads its frames within the size and rate limits and hands
// them to the lobby; sends what the lobby tells it, in order.
#pragma once

#include "address_limit.h"
#include "peer.h"
#include "rate_limit.h"
#include "server_context.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <memory>

// The largest frame a page may send; far more than any wish with a 64-byte name needs.
inline constexpr size_t kMessageLimit = 512;
// Frames queued for a page that does not read them; beyond, it is closed.
inline constexpr size_t kOutboxLimit = 64;

class WsSession : public Peer, public std::enable_shared_from_this<WsSession> {
public:
    WsSession(boost::asio::ip::tcp::socket&& socket, ServerContext& context,
              AddressLimit::Slot slot, std::string room);
    ~WsSession() override;

    // Completes the handshake of the upgrade request the HTTP session read.
    void run(boost::beast::http::request<boost::beast::http::empty_body> request);

    void send(std::shared_ptr<const std::string> text) override;
    void close(uint16_t code) override;

private:
    void onAccept(boost::beast::error_code ec);
    void read();
    void onRead(boost::beast::error_code ec, size_t bytes);
    void write();
    void onWrite(boost::beast::error_code ec, size_t bytes);
    void closeNow();

    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    boost::beast::flat_buffer buffer_;
    ServerContext& context_;
    AddressLimit::Slot slot_;
    RateLimit rate_;
    std::deque<std::shared_ptr<const std::string>> outbox_;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
    uint16_t closeCode_ = 1000;
};

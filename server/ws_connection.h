// One page's WebSocket in a room: reads its frames within the size and rate limits and hands
// them to the lobby; sends what the lobby tells it, in order.
#pragma once

#include "address_limit.h"
#include "peer.h"
#include "ping_sweep.h"
#include "rate_limit.h"
#include "server_context.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <memory>
#include <vector>

// The largest frame a page may send; far more than any wish with a 64-byte name needs.
inline constexpr size_t kMessageLimit = 512;
// Frames queued for a page that does not read them; beyond, it is closed.
inline constexpr size_t kOutboxLimit = 64;

class WsConnection : public Peer, public Swept, public std::enable_shared_from_this<WsConnection> {
public:
    WsConnection(boost::asio::ip::tcp::socket&& socket, ServerContext& context,
              AddressLimit::Slot slot, std::string room);
    ~WsConnection() override;

    // Completes the handshake of the upgrade request the HTTP connection read.
    void run(boost::beast::http::request<boost::beast::http::empty_body> request);

    void send(std::shared_ptr<const std::string> text) override;
    void close(uint16_t code) override;

    void sweep() override;
    void checkSilence(std::chrono::steady_clock::time_point now) override;

private:
    void onAccept(boost::beast::error_code ec);
    void read();
    void onRead(boost::beast::error_code ec, size_t bytes);
    void write();
    void onWrite(boost::beast::error_code ec, size_t bytes);
    void closeNow();
    void hardClose();

    // A plain socket below, and the ping sweep instead of the WebSocket's idle timer: a timer
    // a connection would cost every idle page memory.
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
    // Frames are read in place in chunks: every wish fits one, and an idle page holds no
    // more. A longer frame (up to kMessageLimit) is gathered while it arrives.
    static constexpr size_t kReadChunk = 128;
    char chunk_[kReadChunk];
    std::string longMessage_;
    ServerContext& context_;
    AddressLimit::Slot slot_;
    RateLimit rate_;
    // Rarely more than two frames: a vector, as an empty deque already holds a block.
    std::vector<std::shared_ptr<const std::string>> outbox_;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool heard_ = true;       // a frame or a pong arrived since the last sweep
    std::chrono::steady_clock::time_point heardAt_ = std::chrono::steady_clock::now();
    bool pinged_ = false;     // pinged at the last sweep, no answer yet
    bool pinging_ = false;    // a ping being written
    bool closeSwept_ = false; // closing already at the last sweep
    uint16_t closeCode_ = 1000;
};

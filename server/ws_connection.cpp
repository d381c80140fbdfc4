/*
 * Serves one page's WebSocket over a plain TCP socket. onAccept registers the connection with the
 * lobby and the ping sweep, then read and onRead loop, gathering frames chunk by chunk and handing
 * text to the lobby. send queues shared frames that write and onWrite send one at a time, and
 * close waits for that queue before the close frame. sweep and checkSilence, called from outside,
 * cut off silent pages. Each asynchronous handler holds a shared pointer, so the connection lives
 * until its last operation ends.
 */
#include "ws_connection.h"

#include "server_message.h"

namespace beast = boost::beast;
namespace websocket = beast::websocket;

WsConnection::WsConnection(boost::asio::ip::tcp::socket&& socket, ServerContext& context,
                     AddressLimit::Slot slot, std::string roomId)
    : ws_(std::move(socket)), context_(context), slot_(std::move(slot))
{
    room = std::move(roomId);
    address = slot_.address();
}

WsConnection::~WsConnection()
{
    // Counted only after the handshake, so a failed one leaves the metric as it was.
    if (open_)
        --context_.metrics.connections;
    context_.pings.remove(*this);
    context_.lobby.closed(*this);
}

void WsConnection::run(beast::http::request<beast::http::empty_body> request)
{
    // The handshake has a timeout of its own; once open, the ping sweep watches the page.
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout = std::chrono::seconds(10);
    timeout.idle_timeout = websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    ws_.set_option(timeout);
    // Pongs and other control frames count as hearing from the page, so an answered ping clears it
    // at the next sweep.
    ws_.control_callback([this](websocket::frame_type, beast::string_view) {
        heard_ = true;
        heardAt_ = std::chrono::steady_clock::now();
    });
    ws_.read_message_max(kMessageLimit);
    ws_.auto_fragment(false);
    ws_.async_accept(request, beast::bind_front_handler(&WsConnection::onAccept, shared_from_this()));
}

void WsConnection::onAccept(beast::error_code ec)
{
    // A failed handshake or a stopping server registers nothing and starts no read, so the
    // destructor runs once this handler's pointer goes.
    if (ec || context_.stopping)
        return;
    open_ = true;
    ++context_.metrics.connections;
    ws_.text(true);
    context_.pings.add(*this);
    context_.lobby.open(*this);
    read();
}

void WsConnection::read()
{
    ws_.async_read_some(boost::asio::buffer(chunk_),
                        beast::bind_front_handler(&WsConnection::onRead, shared_from_this()));
}

void WsConnection::onRead(beast::error_code ec, size_t bytes)
{
    // Closed, timed out or too large (Beast has then closed it with 1009): the page is gone.
    if (ec) {
        context_.lobby.closed(*this);
        return;
    }
    heard_ = true;
    heardAt_ = std::chrono::steady_clock::now();
    // A frame longer than a chunk, or split by the network, is gathered. For example, 300 bytes
    // arriving as 128, 128 and 44 appends the first two and reads on. The last 44 are appended
    // too, since longMessage_ is no longer empty, and all 300 are handled. A frame done in one
    // read is used from chunk_ directly.
    if (!ws_.is_message_done() || !longMessage_.empty()) {
        longMessage_.append(chunk_, bytes);
        if (!ws_.is_message_done())
            return read();
    }
    // The frame, in the chunk or gathered; a long one's memory goes once it is handled.
    std::string message = std::move(longMessage_);
    // Emptied for certain, because gathering the next frame at the check above depends on it being
    // empty.
    longMessage_ = std::string();
    std::string_view text = message.empty() ? std::string_view(chunk_, bytes) : std::string_view(message);
    if (closing_)
        return read();
    // The refusal is queued first, so it goes out before the close frame, which close holds back
    // while a write is pending.
    if (!rate_.allow()) {
        send(std::make_shared<const std::string>(errorMessage(Refusal::Rate)));
        context_.lobby.closed(*this);
        close(websocket::close_code::policy_error);
        return read();
    }
    if (!ws_.got_text()) {
        send(std::make_shared<const std::string>(errorMessage(Refusal::Bad)));
    } else {
        context_.lobby.receive(*this, text);
    }
    read();
}

void WsConnection::send(std::shared_ptr<const std::string> text)
{
    if (!open_ || closing_ || context_.stopping)
        return;
    if (outbox_.size() >= kOutboxLimit) {
        // A page that reads nothing must not hold the server's memory.
        context_.lobby.closed(*this);
        closing_ = true;
        closeCode_ = websocket::close_code::policy_error;
        if (!writing_)
            closeNow();
        return;
    }
    outbox_.push_back(std::move(text));
    if (!writing_)
        write();
}

void WsConnection::write()
{
    writing_ = true;
    ws_.async_write(boost::asio::buffer(*outbox_.front()),
                    beast::bind_front_handler(&WsConnection::onWrite, shared_from_this()));
}

void WsConnection::onWrite(beast::error_code ec, size_t)
{
    writing_ = false;
    if (ec)
        return;
    outbox_.erase(outbox_.begin());
    if (!outbox_.empty() && !context_.stopping)
        return write();
    if (closing_)
        closeNow();
}

void WsConnection::close(uint16_t code)
{
    if (closing_)
        return;
    closing_ = true;
    closeCode_ = code;
    if (!open_) {
        beast::error_code ignored;
        ws_.next_layer().close(ignored);
        return;
    }
    // What is queued goes out first, then the close frame.
    if (!writing_)
        closeNow();
}

void WsConnection::sweep()
{
    if (!open_)
        return;
    if (closing_) {
        // A page that does not finish the close within an interval is cut off.
        if (closeSwept_)
            hardClose();
        closeSwept_ = true;
        return;
    }
    // A silent page is pinged at its first silent sweep and cut off at the second if nothing, not
    // even the pong, arrived in between.
    if (heard_) {
        heard_ = false;
        pinged_ = false;
        return;
    }
    if (pinged_)
        return hardClose();
    pinged_ = true;
    // A ping still being written is not doubled.
    if (pinging_)
        return;
    pinging_ = true;
    ws_.async_ping({}, [self = shared_from_this()](beast::error_code) { self->pinging_ = false; });
}

void WsConnection::checkSilence(std::chrono::steady_clock::time_point now)
{
    if (open_ && heartbeat && !closing_ && now - heardAt_ > kHeartbeatSilence) {
        // Setting closeSwept_ too means a later sweep, if the socket is still open, cuts it again
        // rather than waiting.
        closing_ = closeSwept_ = true;
        hardClose();
    }
}

void WsConnection::hardClose()
{
    context_.lobby.closed(*this);
    beast::error_code ignored;
    // Shutdown and close make pending reads and writes fail, so their handlers return and release
    // the connection.
    ws_.next_layer().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    ws_.next_layer().close(ignored);
}

void WsConnection::closeNow()
{
    outbox_.clear();
    ws_.async_close(websocket::close_reason(closeCode_),
                    [self = shared_from_this()](beast::error_code) {});
}

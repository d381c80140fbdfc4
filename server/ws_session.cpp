/*
 * Serves one page's WebSocket as WsConnection does, but leaves liveness to Beast through a
 * 60-second idle timeout with keep-alive pings, and reads whole messages into buffer_. onAccept
 * registers with the lobby and starts the read loop, and onRead rate-limits frames and passes text
 * to the lobby. send queues frames that write and onWrite send one at a time, and close sends the
 * close frame only after that queue.
 */
#include "ws_session.h"

#include "server_message.h"

namespace beast = boost::beast;
namespace websocket = beast::websocket;

WsSession::WsSession(boost::asio::ip::tcp::socket&& socket, ServerContext& context,
                     AddressLimit::Slot slot, std::string roomId)
    : ws_(std::move(socket)), context_(context), slot_(std::move(slot))
{
    room = std::move(roomId);
}

WsSession::~WsSession()
{
    context_.lobby.closed(*this);
}

void WsSession::run(beast::http::request<beast::http::empty_body> request)
{
    // Any deadline on the TCP layer is cleared, so only the WebSocket timeouts set below can end
    // the connection.
    beast::get_lowest_layer(ws_).expires_never();
    // Pings after half the idle time; a page that answers nothing in the other half is gone.
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout = std::chrono::seconds(10);
    timeout.idle_timeout = std::chrono::seconds(60);
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    ws_.read_message_max(kMessageLimit);
    ws_.auto_fragment(false);
    ws_.async_accept(request, beast::bind_front_handler(&WsSession::onAccept, shared_from_this()));
}

void WsSession::onAccept(beast::error_code ec)
{
    if (ec || context_.stopping)
        return;
    open_ = true;
    ws_.text(true);
    context_.lobby.open(*this);
    read();
}

void WsSession::read()
{
    // Reads a whole message into buffer_; one over kMessageLimit ends the read with an error.
    ws_.async_read(buffer_, beast::bind_front_handler(&WsSession::onRead, shared_from_this()));
}

void WsSession::onRead(beast::error_code ec, size_t)
{
    // Closed, timed out or too large (Beast has then closed it with 1009): the page is gone.
    if (ec) {
        context_.lobby.closed(*this);
        return;
    }
    // While closing, frames are read and dropped; the loop ends only on a read error.
    if (closing_)
        return read();
    if (!rate_.allow()) {
        send(std::make_shared<const std::string>(errorMessage(Refusal::Rate)));
        context_.lobby.closed(*this);
        close(websocket::close_code::policy_error);
        return read();
    }
    if (!ws_.got_text()) {
        send(std::make_shared<const std::string>(errorMessage(Refusal::Bad)));
    } else {
        // The view points into buffer_, which is emptied just after, so the lobby may use it only
        // during receive.
        auto data = buffer_.data();
        context_.lobby.receive(*this, std::string_view(static_cast<const char*>(data.data()), data.size()));
    }
    buffer_.consume(buffer_.size());
    read();
}

void WsSession::send(std::shared_ptr<const std::string> text)
{
    if (!open_ || closing_ || context_.stopping)
        return;
    if (outbox_.size() >= kOutboxLimit) {
        // A page that reads nothing must not hold the server's memory.
        context_.lobby.closed(*this);
        closing_ = true;
        closeCode_ = websocket::close_code::policy_error;
        // Closing drops the queued frames once the current write, if any, finishes.
        if (!writing_)
            closeNow();
        return;
    }
    outbox_.push_back(std::move(text));
    if (!writing_)
        write();
}

void WsSession::write()
{
    writing_ = true;
    ws_.async_write(boost::asio::buffer(*outbox_.front()),
                    beast::bind_front_handler(&WsSession::onWrite, shared_from_this()));
}

void WsSession::onWrite(beast::error_code ec, size_t)
{
    writing_ = false;
    if (ec)
        return;
    outbox_.pop_front();
    if (!outbox_.empty() && !context_.stopping)
        return write();
    if (closing_)
        closeNow();
}

void WsSession::close(uint16_t code)
{
    if (closing_)
        return;
    closing_ = true;
    closeCode_ = code;
    // Before the handshake there is no WebSocket to close, so the TCP socket is closed directly.
    if (!open_) {
        beast::get_lowest_layer(ws_).close();
        return;
    }
    // What is queued goes out first, then the close frame.
    if (!writing_)
        closeNow();
}

void WsSession::closeNow()
{
    outbox_.clear();
    ws_.async_close(websocket::close_reason(closeCode_),
                    [self = shared_from_this()](beast::error_code) {});
}

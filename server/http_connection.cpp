#include "http_connection.h"

#include "random_token.h"
#include "static_files.h"
#include "ws_connection.h"

#include <boost/beast/websocket.hpp>

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

constexpr auto kRequestTimeout = std::chrono::seconds(30);
constexpr size_t kHeaderLimit = 8 * 1024;

// The value of one query parameter of a target, empty when it is missing.
std::string queryParameter(beast::string_view target, beast::string_view name)
{
    size_t q = target.find('?');
    if (q == beast::string_view::npos)
        return {};
    beast::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        size_t amp = query.find('&');
        beast::string_view pair = query.substr(0, amp);
        size_t eq = pair.find('=');
        if (eq != beast::string_view::npos && pair.substr(0, eq) == name)
            return std::string(pair.substr(eq + 1));
        if (amp == beast::string_view::npos)
            break;
        query = query.substr(amp + 1);
    }
    return {};
}

beast::string_view pathOf(beast::string_view target)
{
    return target.substr(0, target.find('?'));
}

// The page must come from this server's own host (as the browser reached it, maybe through a
// balancer that keeps the Host header) or from an origin the operator allowed.
bool originAllowed(const ServerContext& context, const http::request<http::empty_body>& request)
{
    auto origin = request.find(http::field::origin);
    auto host = request.find(http::field::host);
    if (origin == request.end())
        return false;
    std::string value(origin->value());
    if (host != request.end()) {
        std::string own(host->value());
        if (value == "http://" + own || value == "https://" + own)
            return true;
    }
    for (const std::string& allowed : context.origins)
        if (value == allowed)
            return true;
    return false;
}

http::response<http::string_body> textResponse(const http::request<http::empty_body>& request,
                                               http::status status, std::string body,
                                               const char* type = "text/plain; charset=utf-8")
{
    http::response<http::string_body> response{status, request.version()};
    response.set(http::field::content_type, type);
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
}

}  // namespace

HttpConnection::HttpConnection(boost::asio::ip::tcp::socket&& socket, ServerContext& context,
                         AddressLimit::Slot slot)
    : stream_(std::move(socket)), context_(context), slot_(std::move(slot))
{
    beast::error_code ec;
    auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec)
        peerAddress_ = endpoint.address().to_string();
}

void HttpConnection::run()
{
    read();
}

void HttpConnection::read()
{
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(0);
    stream_.expires_after(kRequestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     beast::bind_front_handler(&HttpConnection::onRead, shared_from_this()));
}

void HttpConnection::onRead(beast::error_code ec, size_t)
{
    if (ec || context_.stopping) {
        stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
        return;
    }
    http::request<http::empty_body> request = parser_->release();
    beast::string_view path = pathOf(request.target());

    if (path == "/ws") {
        if (!websocket::is_upgrade(request))
            return respond(textResponse(request, http::status::bad_request, "WebSocket only\n"));
        return upgrade(std::move(request));
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head)
        return respond(textResponse(request, http::status::method_not_allowed, "GET or HEAD only\n"));
    if (path == "/healthz") {
        bool writable = context_.store.writable();
        return respond(textResponse(request, writable ? http::status::ok : http::status::service_unavailable,
                                    writable ? "ok\n" : "the store cannot write\n"));
    }
    if (path == "/metrics")
        return respond(textResponse(request, http::status::ok,
                                    context_.metrics.render(context_.lobby.size(), context_.store.bytesOnDisk()),
                                    "text/plain; version=0.0.4; charset=utf-8"));
    if (path == "/api/room") {
        // Any server may mint an id: nothing is kept until a page creates the room.
        return respond(textResponse(request, http::status::ok,
                                    "{\"room\":\"" + randomToken() + "\"}", "application/json"));
    }
    std::string file = context_.siteRoot.empty() ? std::string()
                                                   : siteFile(context_.siteRoot, std::string_view(request.target().data(), request.target().size()));
    http::file_body::value_type body;
    if (!file.empty())
        body.open(file.c_str(), beast::file_mode::scan, ec);
    if (file.empty() || ec)
        return respond(textResponse(request, http::status::not_found, "Not found\n"));
    uint64_t size = body.size();
    std::string_view typeName = contentTypeOf(file);
    beast::string_view type(typeName.data(), typeName.size());
    if (request.method() == http::verb::head) {
        http::response<http::empty_body> response{http::status::ok, request.version()};
        response.set(http::field::content_type, type);
        response.set(http::field::cache_control, "no-cache");
        response.content_length(size);
        response.keep_alive(request.keep_alive());
        return respond(std::move(response));
    }
    http::response<http::file_body> response{std::piecewise_construct,
                                             std::make_tuple(std::move(body)),
                                             std::make_tuple(http::status::ok, request.version())};
    response.set(http::field::content_type, type);
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    response.content_length(size);
    response.keep_alive(request.keep_alive());
    respond(std::move(response));
}

void HttpConnection::upgrade(http::request<http::empty_body> request)
{
    std::string room = queryParameter(request.target(), "room");
    if (!isToken(room))
        return respond(textResponse(request, http::status::bad_request, "No such room id\n"));
    if (!originAllowed(context_, request))
        return respond(textResponse(request, http::status::forbidden, "Origin not allowed\n"));
    AddressLimit::Slot slot = std::move(slot_);
    if (!slot) {
        // Through a balancer: the page's own address, as the balancer wrote it.
        std::string address = peerAddress_;
        auto forwarded = request.find("X-Forwarded-For");
        if (forwarded != request.end()) {
            beast::string_view list = forwarded->value();
            size_t comma = list.rfind(',');
            beast::string_view last = comma == beast::string_view::npos ? list : list.substr(comma + 1);
            while (!last.empty() && last.front() == ' ')
                last.remove_prefix(1);
            address = std::string(last);
        }
        slot = context_.limit.take(address);
        if (!slot)
            return respond(textResponse(request, http::status::too_many_requests,
                                        "Too many connections\n"));
    }
    stream_.expires_never();
    std::make_shared<WsConnection>(stream_.release_socket(), context_, std::move(slot), std::move(room))
        ->run(std::move(request));
}

template <class Response>
void HttpConnection::respond(Response&& response)
{
    auto held = std::make_shared<std::decay_t<Response>>(std::forward<Response>(response));
    response_ = held;
    stream_.expires_after(kRequestTimeout);
    http::async_write(stream_, *held,
                      beast::bind_front_handler(&HttpConnection::onWrite, shared_from_this(),
                                                held->keep_alive()));
}

void HttpConnection::onWrite(bool keepAlive, beast::error_code ec, size_t)
{
    response_.reset();
    if (ec)
        return;
    if (!keepAlive) {
        stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
        return;
    }
    read();
}

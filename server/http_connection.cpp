#include "http_connection.h"

#include "client_address.h"
#include "kernel_random.h"
#include "static_files.h"
#include "ws_connection.h"

#include <boost/beast/websocket.hpp>

#include <array>
#include <cctype>
#include <cstring>

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

constexpr auto kRequestTimeout = std::chrono::seconds(30);
constexpr size_t kHeaderLimit = 8 * 1024;

// A query parameter's name as a balancer might read it: percent escapes decoded, lower case.
std::string foldedName(beast::string_view name)
{
    std::string decoded;
    if (!percentDecode(std::string_view(name.data(), name.size()), decoded))
        decoded = std::string(name);
    for (char& c : decoded)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return decoded;
}

// The room a /ws target names, empty unless its query has exactly one parameter that reads
// as `room` and that one is spelled exactly so. A balancer hashes on one spelling; a second
// `room`, or a `ROOM` or `r%6Fom` beside it, could send the page to another server than the
// one that holds the room it opens here.
std::string roomOf(beast::string_view target)
{
    size_t q = target.find('?');
    if (q == beast::string_view::npos)
        return {};
    beast::string_view query = target.substr(q + 1);
    std::string room;
    int named = 0;
    for (;;) {
        size_t amp = query.find('&');
        beast::string_view pair = query.substr(0, amp);
        size_t eq = pair.find('=');
        beast::string_view name = pair.substr(0, eq);
        if (foldedName(name) == "room") {
            if (name != "room")
                return {};
            ++named;
            if (eq != beast::string_view::npos)
                room = std::string(pair.substr(eq + 1));
        }
        if (amp == beast::string_view::npos)
            break;
        query = query.substr(amp + 1);
    }
    return named == 1 ? room : std::string();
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

// The host a Host header names, without its port or an IPv6 address's brackets, in lower
// case, without a trailing dot.
std::string hostName(beast::string_view value)
{
    std::string name;
    if (!value.empty() && value.front() == '[') {
        size_t end = value.find(']');
        name = std::string(value.substr(1, end == beast::string_view::npos ? end : end - 1));
    } else {
        name = std::string(value.substr(0, value.find(':')));
    }
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

// Whether the request names a host this server serves: its own address, localhost, a name
// given with --host, any through a balancer (which chose what it serves). A page loaded from
// a foreign name that resolves here (DNS rebinding) is so refused, whatever its Origin.
bool hostServed(const ServerContext& context, const http::request<http::empty_body>& request, bool viaProxy)
{
    if (viaProxy)
        return true;
    auto host = request.find(http::field::host);
    if (host == request.end())
        return false;
    std::string name = hostName(host->value());
    if (name == "localhost")
        return true;
    for (const std::string& served : context.hosts)
        if (name == served)
            return true;
    std::string address = plainAddress(name);
    return !address.empty() && (context.boundAddress.empty() || address == context.boundAddress);
}

// The page's address as the balancer wrote it: the last value of the last X-Forwarded-For
// line, which the balancer appended; whatever came before may be the client's own words.
std::string forwardedAddress(const http::request<http::empty_body>& request, const std::string& balancer)
{
    beast::string_view last;
    bool found = false;
    for (auto range = request.equal_range("X-Forwarded-For"); range.first != range.second; ++range.first) {
        last = range.first->value();
        found = true;
    }
    if (!found)
        return balancer;
    size_t comma = last.rfind(',');
    if (comma != beast::string_view::npos)
        last = last.substr(comma + 1);
    while (!last.empty() && (last.front() == ' ' || last.front() == '\t'))
        last.remove_prefix(1);
    while (!last.empty() && (last.back() == ' ' || last.back() == '\t'))
        last.remove_suffix(1);
    std::string address = plainAddress(std::string(last));
    return address.empty() ? balancer : address;
}

// Whether the browser's copy (its If-None-Match, else its If-Modified-Since) is the file's
// current form. If-Modified-Since counts only when it repeats Last-Modified exactly, as
// browsers do, so no date is parsed.
bool notModified(const http::request<http::empty_body>& request, const SiteFile& file,
                 const Representation& form)
{
    auto match = request.find(http::field::if_none_match);
    if (match != request.end()) {
        beast::string_view tags = match->value();
        while (!tags.empty()) {
            size_t comma = tags.find(',');
            beast::string_view tag = tags.substr(0, comma);
            tags = comma == beast::string_view::npos ? beast::string_view() : tags.substr(comma + 1);
            while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t'))
                tag.remove_prefix(1);
            while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t'))
                tag.remove_suffix(1);
            if (tag.substr(0, 2) == "W/")
                tag.remove_prefix(2);
            if (tag == "*" || tag == form.etag)
                return true;
        }
        return false;
    }
    auto since = request.find(http::field::if_modified_since);
    return since != request.end() && since->value() == file.lastModified;
}

const char* statusLine(http::status status)
{
    switch (status) {
    case http::status::ok: return "HTTP/1.1 200 OK\r\n";
    case http::status::not_modified: return "HTTP/1.1 304 Not Modified\r\n";
    case http::status::bad_request: return "HTTP/1.1 400 Bad Request\r\n";
    case http::status::forbidden: return "HTTP/1.1 403 Forbidden\r\n";
    case http::status::not_found: return "HTTP/1.1 404 Not Found\r\n";
    case http::status::method_not_allowed: return "HTTP/1.1 405 Method Not Allowed\r\n";
    case http::status::too_many_requests: return "HTTP/1.1 429 Too Many Requests\r\n";
    case http::status::service_unavailable: return "HTTP/1.1 503 Service Unavailable\r\n";
    default: return "HTTP/1.1 500 Internal Server Error\r\n";
    }
}

}  // namespace

HttpConnection::HttpConnection(boost::asio::ip::tcp::socket&& socket, ServerContext& context,
                         AddressLimit::Slot slot)
    : stream_(std::move(socket)), context_(context), slot_(std::move(slot))
{
    beast::error_code ec;
    auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec)
        peerAddress_ = plainAddress(endpoint.address());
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
    head_ = request.method() == http::verb::head;
    keepAlive_ = request.keep_alive();
    oldVersion_ = request.version() < 11;
    beast::string_view path = pathOf(request.target());

    if (path == "/ws") {
        if (!websocket::is_upgrade(request))
            return respondText(http::status::bad_request, "WebSocket only\n");
        return upgrade(std::move(request));
    }
    if (request.method() != http::verb::get && !head_)
        return respondText(http::status::method_not_allowed, "GET or HEAD only\n", "text/plain; charset=utf-8",
                           "Allow: GET, HEAD\r\n");
    if (path == "/healthz") {
        bool writable = context_.lobby.healthy();
        return respondText(writable ? http::status::ok : http::status::service_unavailable,
                           writable ? "ok\n" : "the store cannot write\n");
    }
    if (path == "/metrics")
        return respondText(http::status::ok,
                           context_.metrics.render(context_.lobby.size(), context_.lobby.storeBytes()),
                           "text/plain; version=0.0.4; charset=utf-8");
    if (path == "/api/room") {
        if (!hostServed(context_, request, !slot_))
            return respondText(http::status::forbidden, "Host not served\n");
        // Any server may mint an id: nothing is kept until a page creates the room.
        return respondText(http::status::ok, "{\"room\":\"" + randomToken() + "\"}", "application/json");
    }
    beast::string_view target = request.target();
    const SiteFile* file = context_.site ? context_.site->find(std::string_view(target.data(), target.size())) : nullptr;
    if (!file)
        return respondText(http::status::not_found, "Not found\n");
    auto accept = request.find(http::field::accept_encoding);
    const Representation& form =
        file->formFor(accept == request.end() ? std::string_view() : std::string_view(accept->value().data(), accept->value().size()));
    if (notModified(request, *file, form))
        return respond(http::status::not_modified, form.notModified, {});
    respond(http::status::ok, form.headers, form.body);
}

void HttpConnection::upgrade(http::request<http::empty_body> request)
{
    std::string room = roomOf(request.target());
    if (!isToken(room))
        return respondText(http::status::bad_request, "No such room id\n");
    if (!hostServed(context_, request, !slot_))
        return respondText(http::status::forbidden, "Host not served\n");
    if (!originAllowed(context_, request))
        return respondText(http::status::forbidden, "Origin not allowed\n");
    AddressLimit::Slot slot = std::move(slot_);
    if (!slot) {
        // Through a balancer: the page's own address, as the balancer wrote it.
        slot = context_.limit.take(countedAddress(forwardedAddress(request, peerAddress_)));
        if (!slot)
            return respondText(http::status::too_many_requests, "Too many connections\n");
    }
    stream_.expires_never();
    std::make_shared<WsConnection>(stream_.release_socket(), context_, std::move(slot), std::move(room))
        ->run(std::move(request));
}

void HttpConnection::respondText(http::status status, std::string body, const char* type,
                                 const char* extra)
{
    text_ = std::move(body);
    textHeaders_ = std::string("Content-Type: ") + type + "\r\nContent-Length: " + std::to_string(text_.size()) +
                   "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n" + extra;
    respond(status, textHeaders_, text_);
}

void HttpConnection::respond(http::status status, std::string_view headers, std::string_view body)
{
    const char* tail = !keepAlive_ ? "Connection: close\r\n\r\n"
                       : oldVersion_ ? "Connection: keep-alive\r\n\r\n"
                                     : "\r\n";
    std::string_view line = statusLine(status);
    // A HEAD answer has the headers of a GET and never its body.
    std::array<boost::asio::const_buffer, 4> buffers{
        boost::asio::buffer(line.data(), line.size()), boost::asio::buffer(headers.data(), headers.size()),
        boost::asio::buffer(tail, std::strlen(tail)),
        boost::asio::buffer(body.data(), head_ ? 0 : body.size())};
    stream_.expires_after(kRequestTimeout);
    boost::asio::async_write(stream_, buffers,
                             beast::bind_front_handler(&HttpConnection::onWrite, shared_from_this()));
}

void HttpConnection::onWrite(beast::error_code ec, size_t)
{
    if (ec)
        return;
    if (!keepAlive_) {
        stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
        return;
    }
    read();
}

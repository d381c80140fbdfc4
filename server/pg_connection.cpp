/*
 * Drives one libpq connection without blocking: connecting, sending, flushing and reading are each
 * a step that waits on the socket through Asio and resumes in a callback. Queries wait in queue_
 * and only the front one is ever sent; onReadable collects its results, hands the answer to its
 * callback and sends the next. Any failure goes through lost, which answers every queued query
 * with an error, drops the connection and arms a retry a second later. A generation counter and a
 * weak flag void callbacks that outlive their connection or the object.
 */
#include "pg_connection.h"

#include <boost/asio/post.hpp>

#include <chrono>

namespace asio = boost::asio;

namespace {

constexpr std::chrono::seconds kRetry(1);

}  // namespace

std::optional<std::string> PgAnswer::text(int row, int column) const
{
    // nullopt when there is no result, the row is past the last one or the field is NULL; the
    // length comes from libpq, so text holding zero bytes survives.
    if (!result || row >= PQntuples(result.get()) || PQgetisnull(result.get(), row, column))
        return std::nullopt;
    return std::string(PQgetvalue(result.get(), row, column), size_t(PQgetlength(result.get(), row, column)));
}

PgConnection::PgConnection(asio::io_context& io, std::string conninfo)
    : io_(io), conninfo_(std::move(conninfo)), retry_(std::make_unique<asio::steady_timer>(io))
{
}

PgConnection::~PgConnection()
{
    *alive_ = false;
    if (socket_)
        socket_->release();  // the descriptor is libpq's: PQfinish closes it
    if (conn_)
        PQfinish(conn_);
}

void PgConnection::stop()
{
    stopped_ = true;
    up_ = false;
    ++generation_;
    // Dropping the timer keeps lost from arming a reconnect; queued callbacks are discarded
    // without being called, unlike in lost, which answers them.
    retry_.reset();
    queue_.clear();
    if (socket_)
        socket_->release();
    socket_.reset();
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
}

void PgConnection::start()
{
    if (stopped_)
        return;
    // Bumping the generation voids any wait still armed for an earlier connection.
    ++generation_;
    conn_ = PQconnectStart(conninfo_.c_str());
    if (!conn_ || PQstatus(conn_) == CONNECTION_BAD)
        return lost(conn_ ? PQerrorMessage(conn_) : "out of memory");
    poll();
}

// libpq may move to another socket while it tries the addresses of a host.
void PgConnection::adoptSocket()
{
    int fd = PQsocket(conn_);
    // A socket already wrapping this descriptor is kept, so waits armed on it stay valid.
    if (fd == fd_ && socket_)
        return;
    if (socket_)
        socket_->release();
    socket_.reset();
    fd_ = fd;
    if (fd >= 0)
        socket_ = std::make_unique<asio::posix::stream_descriptor>(io_, fd);
}

void PgConnection::waitFor(bool write, std::function<void()> then)
{
    if (!socket_)
        return lost("no socket");
    // Captured now: if the connection is lost or remade, or the object destroyed, before the
    // socket is ready, the callback does nothing; an error such as cancellation also ends the
    // chain quietly.
    unsigned generation = generation_;
    std::weak_ptr<bool> alive = alive_;
    socket_->async_wait(write ? asio::posix::stream_descriptor::wait_write : asio::posix::stream_descriptor::wait_read,
                        [this, alive, generation, then](boost::system::error_code ec) {
                            if (alive.expired() || generation != generation_ || ec)
                                return;
                            then();
                        });
}

void PgConnection::poll()
{
    // READING and WRITING each wait for the socket and poll again, adopting the socket anew; OK
    // finishes the connect, and anything else is a failed attempt.
    switch (PQconnectPoll(conn_)) {
    case PGRES_POLLING_READING:
        adoptSocket();
        return waitFor(false, [this] { poll(); });
    case PGRES_POLLING_WRITING:
        adoptSocket();
        return waitFor(true, [this] { poll(); });
    case PGRES_POLLING_OK:
        adoptSocket();
        return connected();
    default:
        return lost(PQerrorMessage(conn_));
    }
}

void PgConnection::connected()
{
    // Non-blocking mode makes sending and PQflush return instead of waiting to write.
    PQsetnonblocking(conn_, 1);
    if (setupSql.empty()) {
        up_ = true;
        if (onUp)
            onUp();
    } else {
        settingUp_ = true;
        // At the front so setup runs before anything queued; up_ stays false until it succeeds, so
        // query refuses new work meanwhile, and a failed setup counts as a lost connection.
        queue_.push_front({setupSql, {}, [this](PgAnswer& a) {
                               settingUp_ = false;
                               if (!a.ok)
                                   return lost("setting up: " + a.error);
                               up_ = true;
                               if (onUp)
                                   onUp();
                           }});
    }
    // The read wait is armed here and again after each readable event, so notifications arrive
    // even while no query runs.
    read();
    sendNext();
}

void PgConnection::lost(const std::string& why)
{
    // onDown is told when the connection was up or an attempt had a PGconn; a PQconnectStart that
    // gave none stays silent.
    bool wasUp = up_ || conn_;
    up_ = false;
    settingUp_ = false;
    ++generation_;
    if (socket_)
        socket_->release();
    socket_.reset();
    fd_ = -1;
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    reading_ = false;
    // The query on its way may have been done; those behind it were never sent.
    std::deque<Query> queue = std::move(queue_);
    queue_.clear();
    // Only the front query can have reached the server, and only while busy_; it alone is marked
    // unknown. Answers are posted rather than called, so a done that queries again finds the
    // object already reset.
    bool first = busy_;
    busy_ = false;
    for (Query& q : queue) {
        auto answer = std::make_shared<PgAnswer>();
        answer->unknown = first;
        answer->error = why;
        first = false;
        asio::post(io_, [done = std::move(q.done), answer] { done(*answer); });
    }
    if (wasUp && onDown)
        onDown(why);
    // After stop the timer is gone, so no reconnect follows.
    if (!retry_)
        return;
    std::weak_ptr<bool> alive = alive_;
    retry_->expires_after(kRetry);
    retry_->async_wait([this, alive](boost::system::error_code ec) {
        if (!ec && !alive.expired())
            start();
    });
}

void PgConnection::query(std::string sql, std::vector<Param> params, Done done)
{
    if (stopped_)
        return;
    if (!up_) {
        // Posted so that done never runs inside this call.
        auto answer = std::make_shared<PgAnswer>();
        answer->error = "the database is not connected";
        asio::post(io_, [done = std::move(done), answer] { done(*answer); });
        return;
    }
    queue_.push_back({std::move(sql), std::move(params), std::move(done)});
    sendNext();
}

void PgConnection::sendNext()
{
    if (busy_ || queue_.empty() || !conn_)
        return;
    Query& q = queue_.front();
    int sent;
    // Without params the simple protocol allows several statements in one string; with params each
    // value goes as text, nullopt as SQL NULL, and results come back as text.
    if (q.params.empty()) {
        sent = PQsendQuery(conn_, q.sql.c_str());
    } else {
        std::vector<const char*> values;
        for (const Param& p : q.params)
            values.push_back(p ? p->c_str() : nullptr);
        sent = PQsendQueryParams(conn_, q.sql.c_str(), int(values.size()), nullptr, values.data(), nullptr,
                                 nullptr, 0);
    }
    if (!sent)
        return lost(PQerrorMessage(conn_));
    busy_ = true;
    // ok starts true and is cleared by any failed result in onReadable.
    pending_ = PgAnswer();
    pending_.ok = true;
    flush();
}

void PgConnection::flush()
{
    int rc = PQflush(conn_);
    if (rc < 0)
        return lost(PQerrorMessage(conn_));
    // PQflush returns 1 while data is left unsent; each writable wait resumes it until it returns
    // 0.
    if (rc == 1)
        waitFor(true, [this] { flush(); });
}

void PgConnection::read()
{
    if (reading_ || !socket_)
        return;
    reading_ = true;
    waitFor(false, [this] {
        reading_ = false;
        onReadable();
    });
}

void PgConnection::onReadable()
{
    if (!PQconsumeInput(conn_))
        return lost(PQerrorMessage(conn_));
    // Notifications are handed on before results, each copied out before PQfreemem frees it.
    while (PGnotify* n = PQnotifies(conn_)) {
        std::string channel = n->relname, payload = n->extra;
        PQfreemem(n);
        if (onNotify)
            onNotify(channel, payload);
    }
    // Results are taken only while libpq holds a complete one, and a null result ends the query.
    // With several statements the last result is kept and a failure sticks, so ok tells whether
    // all of them succeeded.
    while (busy_ && !PQisBusy(conn_)) {
        PGresult* r = PQgetResult(conn_);
        if (!r) {
            busy_ = false;
            // An error because the connection ended (a commit cut off) leaves the outcome open.
            if (!pending_.ok && PQstatus(conn_) == CONNECTION_BAD)
                pending_.unknown = true;
            PgAnswer answer = std::move(pending_);
            pending_ = PgAnswer();
            Query q = std::move(queue_.front());
            queue_.pop_front();
            q.done(answer);
            // done may have stopped the connection or caused it to be lost.
            if (!conn_)
                return;  // lost meanwhile: a new connection reads for itself
            sendNext();
            continue;
        }
        ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            pending_.ok = false;
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            pending_.sqlState = state ? state : "";
            pending_.error = PQresultErrorMessage(r);
        }
        pending_.result.reset(r);
    }
    if (PQstatus(conn_) == CONNECTION_BAD)
        return lost(PQerrorMessage(conn_));
    // Re-armed only when the connection still stands.
    read();
}

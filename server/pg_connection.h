// One connection to a PostgreSQL database through libpq, driven by the server's loop: its
// socket is waited on with Asio, so no call here ever blocks the thread. Queries run one at a
// time in the order asked; a broken connection is made again by itself, a second later.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <libpq-fe.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct PgAnswer {
    bool ok = false;
    // The connection broke while the query was on its way or running: whether it took
    // effect is unknown until the database is asked again.
    bool unknown = false;
    std::string sqlState;  // of a failed statement ("23505": a unique key taken)
    std::string error;
    std::unique_ptr<PGresult, void (*)(PGresult*)> result{nullptr, PQclear};  // the last one

    int rows() const { return result ? PQntuples(result.get()) : 0; }
    // The text of a field, nullopt for NULL.
    std::optional<std::string> text(int row, int column) const;
};

class PgConnection {
public:
    using Done = std::function<void(PgAnswer&)>;
    using Param = std::optional<std::string>;  // nullopt: NULL

    // conninfo: libpq's URI or key=value string. up runs after every connect, before the
    // first query that waited; notified with each notification's channel and payload.
    PgConnection(boost::asio::io_context& io, std::string conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    std::function<void()> onUp;
    std::function<void(const std::string& why)> onDown;
    std::function<void(const std::string& channel, const std::string& payload)> onNotify;

    void start();
    // Closes the connection for good; later queries are dropped unanswered.
    void stop();
    bool up() const { return up_; }
    size_t queued() const { return queue_.size(); }
    // Runs sql (with $1.. params as text, or several statements without params, in one
    // implicit transaction); done runs on the loop, never inside this call. Refused at once
    // (not ok, not unknown) while the connection is down.
    void query(std::string sql, std::vector<Param> params, Done done);
    // Runs first after each (re)connect, before anything queued.
    std::string setupSql;

private:
    struct Query {
        std::string sql;
        std::vector<Param> params;
        Done done;
    };
    void poll();
    void waitFor(bool write, std::function<void()> then);
    void connected();
    void lost(const std::string& why);
    void sendNext();
    void flush();
    void read();
    void onReadable();
    void finish(PgAnswer& answer);
    void adoptSocket();

    boost::asio::io_context& io_;
    std::string conninfo_;
    PGconn* conn_ = nullptr;
    std::unique_ptr<boost::asio::posix::stream_descriptor> socket_;
    int fd_ = -1;
    std::unique_ptr<boost::asio::steady_timer> retry_;
    bool stopped_ = false;
    std::deque<Query> queue_;
    bool up_ = false;
    bool busy_ = false;     // the front query was sent
    bool reading_ = false;  // a read wait is armed
    bool settingUp_ = false;
    unsigned generation_ = 0;  // of the connection: waits of an older one are void
    PgAnswer pending_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// mox-server: the site's files and the rooms' WebSocket on one port, the rooms kept in
// SQLite. One thread runs everything; SIGTERM and SIGINT end it cleanly.
#include "board_digest.h"
#include "board_files.h"
#include "client_address.h"
#include "kernel_random.h"
#include "listener.h"
#include "lobby.h"
#include "options.h"
#include "ping_sweep.h"
#include "server_context.h"
#include "shared_lobby.h"
#include "store.h"

#include <boost/asio.hpp>

#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

namespace asio = boost::asio;

namespace {

// The exit status when the store is refused: a service manager should not retry.
constexpr int kStoreRefused = 3;

// Idle rooms are looked for this often, and removed a batch at a time with a pause between
// batches, so that no removal holds the thread for long.
constexpr std::chrono::milliseconds kIdleSweep = std::chrono::minutes(1);
constexpr std::chrono::milliseconds kBatchPause = std::chrono::milliseconds(10);

// Each page holds a socket; the soft limit of descriptors is often far below what the
// system grants, so take all of it.
void raiseDescriptorLimit()
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::string realFolder(const std::string& path)
{
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : std::string();
}

// Runs work every interval on the loop until the timer is cancelled.
template <class Work>
void every(asio::steady_timer& timer, std::chrono::milliseconds interval, Work work)
{
    timer.expires_after(interval);
    timer.async_wait([&timer, interval, work](boost::system::error_code ec) {
        if (ec)
            return;
        work();
        every(timer, interval, work);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    // A page that vanishes mid-write must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    Options options;
    options.site = MOX_DEFAULT_SITE;
    options.game = MOX_DEFAULT_GAME;
    options.store = MOX_DEFAULT_STORE;
    std::string problem = parseOptions(argc, argv, options);
    if (problem == "help") {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "mox-server: %s\n%s", problem.c_str(), usage().c_str());
        return 2;
    }
    boost::system::error_code badAddress;
    asio::ip::address bound = asio::ip::make_address(options.bind, badAddress);
    if (badAddress) {
        std::fprintf(stderr, "mox-server: --bind takes an IP address, not %s\n%s", options.bind.c_str(), usage().c_str());
        return 2;
    }
    for (std::string& proxy : options.proxies) {
        std::string plain = plainAddress(proxy);
        if (plain.empty()) {
            std::fprintf(stderr, "mox-server: --proxy takes an IP address, not %s\n%s", proxy.c_str(), usage().c_str());
            return 2;
        }
        proxy = plain;
    }
    raiseDescriptorLimit();

    Board board;
    std::string fault = loadBoard(options.game, board);
    if (!fault.empty()) {
        std::fprintf(stderr, "mox-server: board: %s\n", fault.c_str());
        return 1;
    }
    std::string boardFault;
    std::string digest = boardDigest(options.game, boardFault);
    if (digest.empty()) {
        std::fprintf(stderr, "mox-server: board: %s\n", boardFault.c_str());
        return 1;
    }
    std::string site = realFolder(options.site);
    SiteFiles siteFiles;
    if (site.empty()) {
        std::fprintf(stderr, "mox-server: no site at %s: only the rooms are served\n", options.site.c_str());
    } else {
        // Pages must play on the board the server plays on.
        std::string built = siteBoardDigest(site, boardFault);
        if (built.empty()) {
            std::fprintf(stderr, "mox-server: %s\n", boardFault.c_str());
            return 1;
        }
        if (built != digest) {
            std::fprintf(stderr, "mox-server: the site %s was built for board %s, but the board in %s/data is %s\n",
                         site.c_str(), built.c_str(), options.game.c_str(), digest.c_str());
            return 1;
        }
        std::string siteFault = siteFiles.load(site);
        if (!siteFault.empty()) {
            std::fprintf(stderr, "mox-server: site: %s\n", siteFault.c_str());
            return 1;
        }
    }

    bool shared = isSharedStore(options.store);
    if (shared) {
        // A password on the command line is visible to every user of the machine.
        char* why = nullptr;
        PQconninfoOption* parsed = PQconninfoParse(options.store.c_str(), &why);
        bool password = false;
        for (PQconninfoOption* o = parsed; o && o->keyword; ++o)
            if (std::string(o->keyword) == "password" && o->val && *o->val)
                password = true;
        PQconninfoFree(parsed);
        if (!parsed || password) {
            std::fprintf(stderr, "mox-server: --store %s\n", !parsed ? (why ? why : "cannot be read")
                                 : "must not carry a password: put it into PGPASSFILE or a service file");
            PQfreemem(why);
            return 2;
        }
    }
    std::unique_ptr<Store> store;
    if (!shared) {
        try {
            store = std::make_unique<Store>(Store::Options{options.store, options.syncEveryCommit, options.storeLimit},
                                            board);
        } catch (const std::exception& e) {
            // One line that names the file and the cause; the file is left as it was.
            std::fprintf(stderr, "mox-server: store %s\n", e.what());
            return kStoreRefused;
        }
    }
    Metrics metrics;
    auto clock = [] { return int64_t(std::time(nullptr)); };
    std::unique_ptr<Lobby> lobby;
    std::unique_ptr<SharedLobby> sharedLobby;
    RoomService* rooms;
    AddressLimit limit(options.perAddress);
    PingSweep pings;
    std::optional<ServerContext> context;
    // Declared after everything the connections use, so it ends (and its connections with it)
    // first; the shared lobby's sockets and timers are its own and stop before it ends.
    asio::io_context io(1);
    if (shared) {
        sharedLobby = std::make_unique<SharedLobby>(io, options.store, board, clock, rollDie, options.keep);
        sharedLobby->boardDigest = digest;
        sharedLobby->setMetrics(&metrics);
        sharedLobby->start();
        rooms = sharedLobby.get();
    } else {
        lobby = std::make_unique<Lobby>(*store, board, clock, rollDie);
        lobby->boardDigest = digest;
        lobby->load();
        lobby->setMaxRooms(size_t(options.maxRooms));
        lobby->setMetrics(&metrics);
        lobby->setKeep(options.keep);
        rooms = lobby.get();
    }
    context.emplace(ServerContext{*rooms, limit, pings, metrics, site.empty() ? nullptr : &siteFiles,
                                  options.origins, options.proxies, options.hosts,
                                  bound.is_unspecified() ? std::string() : plainAddress(bound)});

    std::shared_ptr<Listener> listener;
    try {
        asio::ip::tcp::endpoint endpoint(bound, options.port);
        listener = std::make_shared<Listener>(io, endpoint, *context);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mox-server: cannot listen on %s port %u: %s\n", options.bind.c_str(),
                     unsigned(options.port), e.what());
        return 1;
    }
    listener->run();
    if (lobby)
        lobby->commitRollsLater([&io](std::function<void()> work) { asio::post(io, std::move(work)); });
    asio::steady_timer pingTimer(io);
    every(pingTimer, std::chrono::milliseconds(options.pingMilliseconds), [&] { pings.tick(); });
    asio::steady_timer silenceTimer(io);
    every(silenceTimer, std::chrono::seconds(1), [&] {
        pings.checkSilence();
        if (lobby)
            lobby->tellStoreFailures(false);
    });

    asio::steady_timer sweep(io);
    // The shared lobby looks for idle rooms itself, across all servers.
    std::function<void()> removeIdleRooms = [&] {
        if (!lobby)
            return;
        size_t removed = lobby->removeIdle();
        if (removed)
            std::fprintf(stderr, "mox-server: removed %zu idle rooms\n", removed);
        sweep.expires_after(removed == kExpiryBatch ? kBatchPause : kIdleSweep);
        sweep.async_wait([&](boost::system::error_code ec) {
            if (!ec)
                removeIdleRooms();
        });
    };
    removeIdleRooms();

    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](boost::system::error_code ec, int) {
        if (ec)
            return;
        context->stopping = true;
        listener->stop();
        sweep.cancel();
        pingTimer.cancel();
        silenceTimer.cancel();
        io.stop();
    });

    std::printf("mox-server: http://%s:%u/ serving %s, %zu rooms in %s\n", urlHost(bound).c_str(),
                unsigned(listener->port()), site.empty() ? "no site" : site.c_str(), rooms->size(),
                options.store.c_str());
    std::fflush(stdout);
    io.run();
    if (lobby)
        lobby->tellStoreFailures(true);
    if (sharedLobby)
        sharedLobby->stop();
    std::printf("mox-server: stopped\n");
    return 0;
}

// Load client for mox-server: starts the server on its own core, opens many rooms at once
// (two WebSocket players each, from many loopback addresses as many devices would), then
// plays them at a given rate of rolls and reports rolls per second per core, the latency from
// a roll's request until both players have it, memory per idle room and the store's writes.
//   server_load --server PATH [--rooms N] [--rate R] [--seconds S] [--sync-every-commit]
//               [--store-folder DIR] [--store postgresql://...] [--pin] [--busy-disk] [--flood]
//   server_load --store-only      (the store's own write rate, without the network)
#include "board_files.h"
#include "room.h"
#include "store.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// The repository's board, read once: the rooms' rules play on it.
Board board;

struct Settings {
    std::string server;
    int rooms = 1000;
    double rate = 1000;  // rolls a second over all rooms; 0: as fast as the server answers
    double seconds = 10;
    bool syncEveryCommit = false;
    bool storeOnly = false;
    std::string folder = "/tmp";  // where the store's file goes
    std::string store;            // a shared database's URI instead of a file there
    bool pin = false;             // the server on core 0, the client on core 1
    bool busyDisk = false;        // another process writes and flushes in the store's folder
    bool flood = false;           // one address creates rooms as fast as its limits let it
};

// Descriptors beyond the rooms' sockets: the store, the board's files, standard streams,
// the timer and event descriptors asio uses.
constexpr rlim_t kSpareDescriptors = 64;

// Writes 4 MiB and flushes them, over and over, until killed: a disk the server shares.
pid_t startDiskWriter(const std::string& folder)
{
    pid_t writer = fork();
    if (writer != 0)
        return writer;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::string path = folder + "/busy.dat";
    std::vector<char> block(1 << 20, 'x');
    for (;;) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (int i = 0; i < 4 && fd >= 0; ++i)
            if (write(fd, block.data(), block.size()) < 0)
                break;
        fdatasync(fd);
        close(fd);
    }
}

long rssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The process's user and system time in seconds.
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    size_t close = text.rfind(')');
    std::vector<std::string> fields;
    size_t pos = close + 2;
    while (pos < text.size()) {
        size_t space = text.find(' ', pos);
        fields.push_back(text.substr(pos, space - pos));
        if (space == std::string::npos)
            break;
        pos = space + 1;
    }
    // utime and stime are fields 14 and 15 of stat, 12 and 13 after the name.
    return (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

long intAfter(const std::string& text, const char* key)
{
    size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + std::strlen(key), nullptr, 10);
}

void pinToCore(int core)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    sched_setaffinity(0, sizeof set, &set);
}

struct LoadRoom;

struct Player : std::enable_shared_from_this<Player> {
    Player(asio::io_context& io, LoadRoom& room, int seat) : ws(io), room(room), seat(seat) {}
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    LoadRoom& room;
    int seat;
    void send(std::string text);
    void write();
    void read();
};

struct Load;

struct LoadRoom {
    std::string id;
    std::string source;
    std::shared_ptr<Player> players[2];
    ::Room rules;             // follows the dice, to know when a game is won
    int32_t game = 1;
    bool busy = false;        // a roll or a new game in flight
    int pendingReceipts = 0;
    Clock::time_point asked;
    Load* load = nullptr;
};

struct Load {
    asio::io_context io;
    Settings settings;
    uint16_t port = 0;
    std::vector<std::unique_ptr<LoadRoom>> rooms;
    size_t ready = 0, opening = 0, nextToOpen = 0;
    size_t nextToRoll = 0;
    bool rolling = false;
    std::vector<float> latencies;  // ms
    long errors = 0, newGames = 0, skipped = 0;
    long floodSeats = 0, floodRefused = 0;
    std::mt19937_64 random{std::random_device{}()};

    void openRooms();
    void openRoom(LoadRoom& room);
    void connect(LoadRoom& room, int seat);
    void flood();
    void received(Player& p, const std::string& text);
    bool roll(LoadRoom& room);
};

void Player::send(std::string text)
{
    outbox.push_back(std::move(text));
    if (outbox.size() == 1)
        write();
}

void Player::write()
{
    auto self = shared_from_this();
    ws.async_write(asio::buffer(outbox.front()), [self](beast::error_code ec, size_t) {
        if (ec)
            return;
        self->outbox.pop_front();
        if (!self->outbox.empty())
            self->write();
    });
}

void Player::read()
{
    auto self = shared_from_this();
    ws.async_read(buffer, [self](beast::error_code ec, size_t) {
        if (ec) {
            std::fprintf(stderr, "server_load: read: %s\n", ec.message().c_str());
            return;
        }
        auto data = self->buffer.data();
        std::string text(static_cast<const char*>(data.data()), data.size());
        self->buffer.consume(self->buffer.size());
        self->room.load->received(*self, text);
        self->read();
    });
}

std::string hexId(std::mt19937_64& random)
{
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", (unsigned long long)random(), (unsigned long long)random());
    return text;
}

void Load::openRooms()
{
    // A few hundred handshakes at a time, as many devices arriving together would.
    while (opening < 200 && nextToOpen < rooms.size()) {
        ++opening;
        openRoom(*rooms[nextToOpen++]);
    }
}

void Load::openRoom(LoadRoom& room)
{
    connect(room, 1);
}

void Load::connect(LoadRoom& room, int seat)
{
    auto p = std::make_shared<Player>(io, room, seat);
    room.players[seat - 1] = p;
    tcp::socket& socket = beast::get_lowest_layer(p->ws).socket();
    socket.open(tcp::v4());
    socket.bind(tcp::endpoint(asio::ip::make_address(room.source), 0));
    beast::get_lowest_layer(p->ws).async_connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), [this, p](beast::error_code ec) {
            if (ec) {
                std::fprintf(stderr, "server_load: connect: %s\n", ec.message().c_str());
                std::exit(1);
            }
            std::string host = "127.0.0.1:" + std::to_string(port);
            p->ws.set_option(websocket::stream_base::decorator([host](websocket::request_type& r) {
                r.set(beast::http::field::origin, "http://" + host);
            }));
            p->ws.async_handshake(host, "/ws?room=" + p->room.id, [this, p](beast::error_code ec) {
                if (ec) {
                    std::fprintf(stderr, "server_load: handshake: %s\n", ec.message().c_str());
                    std::exit(1);
                }
                p->ws.text(true);
                p->read();
                p->send(p->seat == 1 ? R"({"t":"create","name":"Anna"})" : R"({"t":"join","name":"Ben"})");
            });
        });
}

// One connection of the flooding address: a new room's create, and once it is answered the
// next connection, for as long as the load runs.
void Load::flood()
{
    if (!rolling)
        return;
    auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(io);
    tcp::socket& socket = beast::get_lowest_layer(*ws).socket();
    socket.open(tcp::v4());
    socket.bind(tcp::endpoint(asio::ip::make_address("127.2.0.1"), 0));
    auto buffer = std::make_shared<beast::flat_buffer>();
    auto next = [this, ws] {
        beast::error_code ignored;
        beast::get_lowest_layer(*ws).socket().close(ignored);
        flood();
    };
    beast::get_lowest_layer(*ws).async_connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), [this, ws, buffer, next](beast::error_code ec) {
            if (ec)
                return next();
            std::string host = "127.0.0.1:" + std::to_string(port);
            ws->set_option(websocket::stream_base::decorator([host](websocket::request_type& r) {
                r.set(beast::http::field::origin, "http://" + host);
            }));
            ws->async_handshake(host, "/ws?room=" + hexId(random), [this, ws, buffer, next](beast::error_code ec) {
                if (ec)
                    return next();
                ws->text(true);
                ws->async_write(asio::buffer(std::string_view(R"({"t":"create","name":"Flood"})")),
                                [](beast::error_code, size_t) {});
                // The hello, then the answer to the create.
                auto answer = std::make_shared<std::function<void(beast::error_code, size_t)>>();
                *answer = [this, ws, buffer, next, answer](beast::error_code ec, size_t) {
                    if (ec)
                        return next();
                    auto data = buffer->data();
                    std::string text(static_cast<const char*>(data.data()), data.size());
                    buffer->consume(buffer->size());
                    if (text.find(R"("t":"hello")") != std::string::npos)
                        return ws->async_read(*buffer, *answer);
                    if (text.find(R"("t":"seat")") != std::string::npos)
                        ++floodSeats;
                    else
                        ++floodRefused;
                    next();
                };
                ws->async_read(*buffer, *answer);
            });
        });
}

bool Load::roll(LoadRoom& room)
{
    if (room.busy || room.players[1] == nullptr)
        return false;
    room.busy = true;
    room.asked = Clock::now();
    if (room.rules.winner() != 0) {
        room.pendingReceipts = 2;
        room.players[0]->send(R"({"t":"new","game":)" + std::to_string(room.game) + "}");
        return true;
    }
    int n = int(room.rules.dice().size()) + 1;
    room.pendingReceipts = 2;
    room.players[room.rules.seatToRoll() - 1]->send(
        R"({"t":"roll","game":)" + std::to_string(room.game) + R"(,"n":)" + std::to_string(n) + "}");
    return true;
}

void Load::received(Player& p, const std::string& text)
{
    LoadRoom& room = p.room;
    if (text.find(R"("t":"rolled")") != std::string::npos) {
        if (--room.pendingReceipts == 0) {
            room.rules.addDie(board, int32_t(intAfter(text, R"("die":)")));
            if (rolling)
                latencies.push_back(std::chrono::duration<float, std::milli>(Clock::now() - room.asked).count());
            room.busy = false;
            if (settings.rate == 0 && rolling)
                roll(room);
        }
    } else if (text.find(R"("t":"new")") != std::string::npos) {
        if (--room.pendingReceipts == 0) {
            room.game = int32_t(intAfter(text, R"("game":)"));
            room.rules.startGame(room.game);
            ++newGames;
            room.busy = false;
            if (settings.rate == 0 && rolling)
                roll(room);
        }
    } else if (text.find(R"("t":"seat")") != std::string::npos) {
        if (p.seat == 1) {
            connect(room, 2);
        } else {
            ++ready;
            --opening;
            openRooms();
            if (ready == rooms.size())
                io.stop();
        }
    } else if (text.find(R"("t":"error")") != std::string::npos) {
        ++errors;
        std::fprintf(stderr, "server_load: %s\n", text.c_str());
    }
}

// Starts the server on the store and waits for its first line; -1 when it does not start.
pid_t startServer(const Settings& s, const std::string& store, uint16_t& port)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    pid_t parent = getpid();
    pid_t server = fork();
    if (server == 0) {
        // However this program ends (a crash, an uncaught error), the server ends with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        if (s.pin)
            pinToCore(0);
        dup2(out[1], 1);
        close(out[0]);
        std::vector<const char*> args = {s.server.c_str(), "--port", "0", "--store", store.c_str()};
        if (s.syncEveryCommit)
            args.push_back("--sync-every-commit");
        args.push_back(nullptr);
        execv(args[0], const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(out[1]);
    char line[512] = {};
    FILE* serverOut = fdopen(out[0], "r");
    if (!fgets(line, sizeof line, serverOut) || std::strncmp(line, "mox-server: http://", 19) != 0) {
        std::fprintf(stderr, "server_load: the server did not start\n");
        return -1;
    }
    port = uint16_t(std::atoi(std::strchr(line + 19, ':') + 1));
    return server;
}

void stopServer(pid_t server)
{
    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);
}

int storeOnly()
{
    if (!loadBoard(MOX_SOURCE_DIR, board).empty())
        return 1;
    for (bool full : {false, true}) {
        char folder[] = "/tmp/mox-store-bench-XXXXXX";
        if (!mkdtemp(folder))
            return 1;
        {
            Store store(Store::Options{std::string(folder) + "/rooms.sqlite", full, 0}, board);
            ::Room room;
            room.id = "0123456789abcdef0123456789abcdef";
            room.seats[0].taken = true;
            room.seats[0].name = "Anna";
            room.seats[0].token = "t";
            store.createRoom(room);
            int count = full ? 300 : 20000;
            auto start = Clock::now();
            for (int n = 1; n <= count; ++n)
                store.addRoll(room.id, 1, n, 3, n);
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            std::printf("store, synchronous=%s: %.0f rolls stored a second (%.1f us each)\n",
                        full ? "FULL" : "NORMAL", count / seconds, seconds / count * 1e6);
        }
        std::system((std::string("rm -rf ") + folder).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&] { return i + 1 < argc ? argv[++i] : (std::fprintf(stderr, "%s needs a value\n", arg.c_str()), std::exit(2), ""); };
        if (arg == "--server") s.server = value();
        else if (arg == "--rooms") s.rooms = std::atoi(value());
        else if (arg == "--rate") s.rate = std::atof(value());
        else if (arg == "--seconds") s.seconds = std::atof(value());
        else if (arg == "--sync-every-commit") s.syncEveryCommit = true;
        else if (arg == "--store-only") s.storeOnly = true;
        else if (arg == "--store-folder") s.folder = value();
        else if (arg == "--store") s.store = value();
        else if (arg == "--pin") s.pin = true;
        else if (arg == "--busy-disk") s.busyDisk = true;
        else if (arg == "--flood") s.flood = true;
        else { std::fprintf(stderr, "server_load: unknown argument %s\n", arg.c_str()); return 2; }
    }
    if (s.storeOnly)
        return storeOnly();
    if (s.server.empty() || !loadBoard(MOX_SOURCE_DIR, board).empty()) {
        std::fprintf(stderr, "server_load: --server PATH is needed (and the repository's board)\n");
        return 2;
    }
    // Two sockets a room on each side: more descriptors than a default soft limit grants. The
    // soft limit goes as high as the hard one allows (the server inherits it); where that is
    // still too low, fewer rooms are opened, and the output says so.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    rlim_t wanted = rlim_t(s.rooms) * 2 + kSpareDescriptors;
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &files) != 0)
        std::fprintf(stderr, "server_load: cannot raise the descriptor limit: %s\n", std::strerror(errno));
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < wanted) {
        int fit = files.rlim_cur > kSpareDescriptors ? int((files.rlim_cur - kSpareDescriptors) / 2) : 0;
        std::fprintf(stderr, "server_load: a limit of %llu descriptors holds %d rooms, not %d: opening %d\n",
                     (unsigned long long)files.rlim_cur, fit, s.rooms, fit);
        s.rooms = fit;
        if (s.rooms == 0)
            return 1;
    }

    std::string folderTemplate = s.folder + "/mox-load-XXXXXX";
    char* folder = folderTemplate.data();
    if (!mkdtemp(folder))
        return 1;
    std::string store = s.store.empty() ? std::string(folder) + "/rooms.sqlite" : s.store;
    uint16_t port = 0;
    pid_t server = startServer(s, store, port);
    if (server < 0)
        return 1;
    if (s.pin)
        pinToCore(1);
    Load load;
    load.settings = s;
    load.port = port;

    usleep(200000);
    long rssBefore = rssKiB(server);
    for (int i = 0; i < s.rooms; ++i) {
        auto room = std::make_unique<LoadRoom>();
        room->id = hexId(load.random);
        // Eight rooms (sixteen connections) an address, the server's limit.
        int address = i / 8;
        room->source = "127.1." + std::to_string(address / 250) + "." + std::to_string(address % 250 + 1);
        room->load = &load;
        load.rooms.push_back(std::move(room));
    }
    auto openStart = Clock::now();
    load.openRooms();
    load.io.run();
    load.io.restart();
    double openSeconds = std::chrono::duration<double>(Clock::now() - openStart).count();
    sleep(1);
    long rssIdle = rssKiB(server);
    std::printf("rooms open at once: %d (opened in %.1f s)\n", s.rooms, openSeconds);
    std::printf("server memory: %.1f MiB before, %.1f MiB with the rooms idle: %.2f KiB per idle room\n",
                rssBefore / 1024.0, rssIdle / 1024.0, double(rssIdle - rssBefore) / s.rooms);

    load.rolling = true;
    pid_t writer = s.busyDisk ? startDiskWriter(folder) : -1;
    if (s.flood)
        for (int i = 0; i < 8; ++i)
            load.flood();
    double cpuStart = cpuSeconds(server);
    auto start = Clock::now();
    asio::steady_timer tick(load.io);
    double owed = 0;
    auto last = start;
    std::function<void()> pace = [&] {
        auto now = Clock::now();
        if (now - start > std::chrono::duration<double>(s.seconds)) {
            load.rolling = false;
            load.io.stop();
            return;
        }
        if (s.rate > 0) {
            owed += std::chrono::duration<double>(now - last).count() * s.rate;
            for (size_t tried = 0; owed >= 1 && tried < load.rooms.size(); ++tried) {
                LoadRoom& r = *load.rooms[load.nextToRoll++ % load.rooms.size()];
                if (load.roll(r))
                    owed -= 1;
            }
            if (owed > s.rate)
                owed = s.rate;  // rooms all busy: the load backs off rather than bursting later
        }
        last = now;
        tick.expires_after(std::chrono::milliseconds(1));
        tick.async_wait([&](beast::error_code) { pace(); });
    };
    if (s.rate == 0)
        for (auto& r : load.rooms)
            load.roll(*r);
    pace();
    load.io.run();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu = cpuSeconds(server) - cpuStart;
    if (writer > 0) {
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }

    std::vector<float>& l = load.latencies;
    std::sort(l.begin(), l.end());
    auto pct = [&](double p) { return l.empty() ? 0.0 : double(l[size_t(p * (l.size() - 1))]); };
    double rolls = double(l.size());
    std::printf("rolls: %.0f in %.1f s = %.0f a second (asked for %.0f), %ld new games, %ld errors\n",
                rolls, seconds, rolls / seconds, s.rate, load.newGames, load.errors);
    std::printf("server CPU: %.2f s = %.0f %% of its core; %.0f rolls a second per core\n", cpu,
                100 * cpu / seconds, cpu > 0 ? rolls / cpu : 0.0);
    std::printf("latency from the request until both players have the roll: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                pct(0.5), pct(0.99), l.empty() ? 0.0 : double(l.back()));
    std::printf("store writes: %.0f rolls and new games a second\n", (rolls + double(load.newGames)) / seconds);
    if (s.flood)
        std::printf("flood from one address: %ld rooms created, %ld refused\n", load.floodSeats, load.floodRefused);
    std::fflush(stdout);
    stopServer(server);

    // The same rooms with nobody connected: what the server holds for a room by itself, and
    // how long a restart takes to replay them all.
    auto restartBegin = Clock::now();
    server = startServer(s, store, port);
    if (server < 0)
        return 1;
    double replay = std::chrono::duration<double>(Clock::now() - restartBegin).count();
    usleep(200000);
    long rssStored = rssKiB(server);
    std::printf("restart with %d stored rooms: listening after %.2f s; %.1f MiB, %.2f KiB per room without its players\n",
                s.rooms, replay, rssStored / 1024.0, double(rssStored - rssBefore) / s.rooms);
    stopServer(server);
    std::system((std::string("rm -rf ") + folder).c_str());
    return 0;
}

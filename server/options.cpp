/*
 * Turns the command line into an Options value and builds the usage text. parseOptions walks argv
 * once, filling an Options whose fields already hold their defaults, and stops at the first bad
 * argument with a message naming it. usage reads the defaults from a freshly built Options, so the
 * text and the struct cannot disagree. isSharedStore tells a PostgreSQL URI from a SQLite file by
 * its prefix.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

std::string usage()
{
    Options d;
    // Durations held in seconds or milliseconds are divided back into the option's unit, so a
    // gameSeconds of 604800 prints as 7.
    auto n = [](int64_t v) { return std::to_string(v); };
    return "Usage: mox-server [options]\n"
           "  --bind ADDR          listen on ADDR (default " + d.bind + ")\n"
           "  --port N             listen on port N (default " + n(d.port) + "; 0: any free port)\n"
           "  --site DIR           serve the site's files from DIR (read once at start)\n"
           "  --game DIR           read the board from DIR/data/\n"
           "  --store FILE|URI     keep the rooms in the SQLite file FILE, or in the PostgreSQL\n"
           "                       database postgresql://... that several servers share\n"
           "  --sync-every-commit  flush every roll to the disk (survives power cuts; slower)\n"
           "  --store-limit BYTES  refuse writes that would grow the store and its log beyond BYTES\n"
           "                       (at least 262144)\n"
           "  --max-rooms N        refuse new rooms while N are open (default " + n(d.maxRooms) + "; 0: no bound)\n"
           "  --keep-days N        keep a game N days after its last change (default " +
           n(d.keep.gameSeconds / 86400) + ")\n"
           "  --invite-hours N     keep an invitation nobody joined N hours (default " +
           n(d.keep.inviteSeconds / 3600) + ")\n"
           "  --origin URL         also accept pages from URL (repeatable)\n"
           "  --host NAME          also serve pages that reach the server as NAME (repeatable)\n"
           "  --proxy ADDR         a balancer at ADDR: count pages by its X-Forwarded-For (repeatable)\n"
           "  --per-address N      connections one address may hold at once (default " + n(d.perAddress) + ")\n"
           "  --ping-seconds N     ping a page silent for N seconds, close it after 2N (default " +
           n(d.pingMilliseconds / 1000) + ");\n"
           "                       a page that pings on its own is closed after 10 s of silence\n";
}

bool isSharedStore(const std::string& store)
{
    // rfind starting at position 0 can only match at the start, so this is a case-sensitive prefix
    // test; anything else, a plain path included, is a SQLite file.
    return store.rfind("postgresql://", 0) == 0 || store.rfind("postgres://", 0) == 0;
}

namespace {

// Accepts one whole decimal number within low to high inclusive. errno is cleared first so an
// out-of-range ERANGE is noticed, end == text rejects an empty or non-numeric value and *end
// rejects trailing text, so "80x" and "" fail while strtoll still lets a leading sign or
// whitespace through.
bool readNumber(const char* text, long long low, long long high, long long& out)
{
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    if (errno || end == text || *end || value < low || value > high)
        return false;
    out = value;
    return true;
}

}  // namespace

std::string parseOptions(int argc, char** argv, Options& o)
{
    // A scalar option given twice keeps its last value; --origin, --proxy and --host append each
    // time.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Returning at once means arguments after --help are never checked.
        if (arg == "--help" || arg == "-h")
            return "help";
        if (arg == "--sync-every-commit") {
            o.syncEveryCommit = true;
            continue;
        }
        // Every other option consumes the next argument before its name is checked, so an unknown
        // option at the very end is reported as needing a value rather than as unknown.
        if (i + 1 >= argc)
            return arg + " needs a value";
        const char* value = argv[++i];
        long long number = 0;
        if (arg == "--bind") o.bind = value;
        else if (arg == "--site") o.site = value;
        else if (arg == "--game") o.game = value;
        else if (arg == "--store") o.store = value;
        else if (arg == "--origin") o.origins.push_back(value);
        else if (arg == "--proxy") o.proxies.push_back(value);
        else if (arg == "--host") {
            // Lowercased so names compare without regard to case; a colon, slash, bracket or space
            // would mean a port, a path or a bracketed IPv6 address.
            std::string name = value;
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (name.empty() || name.find_first_of(":/[] ") != std::string::npos)
                return "--host takes a name without a port";
            o.hosts.push_back(name);
        }
        else if (arg == "--port") {
            if (!readNumber(value, 0, 65535, number))
                return "--port takes 0 to 65535";
            o.port = uint16_t(number);
        } else if (arg == "--store-limit") {
            // The log's share is a quarter, and a quarter of 256 KiB holds a few commits.
            if (!readNumber(value, 262144, INT64_MAX, number))
                return "--store-limit takes a number of bytes, at least 262144";
            o.storeLimit = number;
        } else if (arg == "--max-rooms") {
            if (!readNumber(value, 0, 100000000, number))
                return "--max-rooms takes 0 to 100000000";
            o.maxRooms = number;
        } else if (arg == "--ping-seconds") {
            if (!readNumber(value, 1, 3600, number))
                return "--ping-seconds takes 1 to 3600";
            // --ping-seconds 30 gives 30000 ms; the bound of 3600 keeps the product small.
            o.pingMilliseconds = number * 1000;
        } else if (arg == "--keep-days") {
            if (!readNumber(value, 1, 36500, number))
                return "--keep-days takes 1 to 36500";
            // At the upper bounds, 36500 days and 876000 hours both come to 3153600000 seconds,
            // well within int64.
            o.keep.gameSeconds = number * 86400;
        } else if (arg == "--invite-hours") {
            if (!readNumber(value, 1, 876000, number))
                return "--invite-hours takes 1 to 876000";
            o.keep.inviteSeconds = number * 3600;
        } else if (arg == "--per-address") {
            if (!readNumber(value, 1, 1000000, number))
                return "--per-address takes 1 to 1000000";
            o.perAddress = int(number);
        } else {
            return "unknown option " + arg;
        }
    }
    // An empty string tells main to start the server.
    return {};
}

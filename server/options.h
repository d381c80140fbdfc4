// The server's command line, each default given here once (the usage text reads them).
#pragma once

#include "room_service.h"

#include <cstdint>
#include <string>
#include <vector>

struct Options {
    std::string bind = "127.0.0.1";
    uint16_t port = 8000;  // 0: any free port, printed when listening
    std::string site;      // the site's folder
    std::string game;      // the folder that holds data/ with the board files
    std::string store;     // the rooms' SQLite file, or a postgresql:// URI of a shared database
    bool syncEveryCommit = false;
    int64_t storeLimit = 0;
    int64_t maxRooms = 100000;
    std::vector<std::string> origins;
    std::vector<std::string> proxies;
    std::vector<std::string> hosts;  // names pages may reach the server by, besides its address and localhost
    int perAddress = 64;
    // An idle page is pinged after this, closed after twice; a page with a heartbeat of its
    // own is closed after ping_sweep.h's kHeartbeatSilence.
    int64_t pingMilliseconds = 30000;
    KeepRules keep;
};

// Whether --store names a shared PostgreSQL database rather than a SQLite file.
bool isSharedStore(const std::string& store);

// Reads argv into options. Returns an empty string when the server is to start, "help" when
// --help was asked, else what is wrong with the command line.
std::string parseOptions(int argc, char** argv, Options& options);

// The usage text, with the defaults of Options.
std::string usage();

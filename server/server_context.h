// What every connection of the server shares: the lobby, the address limit and the settings
// that decide which requests are served.
#pragma once

#include "address_limit.h"
#include "metrics.h"
#include "ping_sweep.h"
#include "room_service.h"
#include "static_files.h"

#include <string>
#include <vector>

struct ServerContext {
    RoomService& lobby;
    AddressLimit& limit;
    PingSweep& pings;
    Metrics& metrics;
    const SiteFiles* site;             // nullptr: no site, only the rooms
    std::vector<std::string> origins;  // allowed page origins besides the server's own host
    std::vector<std::string> proxies;  // balancer addresses (client_address.h's plain form) whose X-Forwarded-For is believed
    std::vector<std::string> hosts;    // names given with --host, in lower case
    std::string boundAddress;          // the address listened on, plain; empty: any of the host's
    bool stopping = false;             // the server is going down: nothing more is sent

    bool isProxy(const std::string& address) const
    {
        for (const std::string& p : proxies)
            if (p == address)
                return true;
        return false;
    }
};

// A page connected to a room, as the lobby sees it: something to send text frames to and to
// close. The WebSocket connection is one; the unit tests have their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Peer {
public:
    virtual ~Peer() = default;
    // Queues one text frame.
    virtual void send(std::shared_ptr<const std::string> text) = 0;
    // Ends the connection with a WebSocket close code once what is queued is sent.
    virtual void close(uint16_t code) = 0;

    std::string room;  // the room its address named: a well-formed id, maybe of no room yet
    int seat = 0;      // the seat it holds, 0 for none
    std::string address;  // where it connects from, as the connection limit counts it
    bool heartbeat = false;  // it has sent a ping: its silence is judged by the page's heartbeat
};

// One frame's text as every page it is sent to shares it.
inline std::shared_ptr<const std::string> frame(std::string text)
{
    return std::make_shared<const std::string>(std::move(text));
}

// Close codes of our own (4000-4999 are the application's): the page must not reconnect.
inline constexpr uint16_t kClosedSeatTakenElsewhere = 4001;  // another connection resumed the seat
inline constexpr uint16_t kClosedRoomRemoved = 4002;         // idle for a day

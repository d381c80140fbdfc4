// Copies the write-ahead log back into the store file on a thread of its own, with a
// connection of its own, so that the disk flushes of a checkpoint never hold up the thread
// that answers the players. The store's commits ask for one once the log has grown.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

class Checkpointer {
public:
    // Opens its connection to the store at path (which must exist); throws std::runtime_error.
    Checkpointer(const std::string& path, bool syncEveryCommit);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Wakes the thread for one checkpoint; requests while it runs are merged into the next.
    void request();
    // The log's length in frames when the last checkpoint copied all of it, else -1.
    int64_t copiedAll() const { return copiedAll_.load(); }
    // The log has started anew: what was copied of the old one says nothing of it.
    void forget() { copiedAll_ = -1; }

private:
    void run();

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stop_ = false;
    std::atomic<int64_t> copiedAll_{-1};
    std::thread thread_;
};

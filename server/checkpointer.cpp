#include "checkpointer.h"

#include <sqlite3.h>

#include <stdexcept>

Checkpointer::Checkpointer(const std::string& path, bool syncEveryCommit)
{
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open the checkpoint connection: " + why);
    }
    // The copy into the store file is flushed as the commits are.
    sqlite3_exec(db_, syncEveryCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
                 nullptr, nullptr, nullptr);
    thread_ = std::thread([this] { run(); });
}

Checkpointer::~Checkpointer()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close(db_);
}

void Checkpointer::request()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requested_ = true;
    }
    wake_.notify_one();
}

void Checkpointer::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return requested_ || stop_; });
        if (stop_)
            return;
        requested_ = false;
        lock.unlock();
        // PASSIVE: copies what no reader needs and never waits for the writer, which goes on
        // appending to the log meanwhile.
        int logFrames = 0, copied = 0;
        int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
        copiedAll_ = rc == SQLITE_OK && logFrames == copied ? logFrames : -1;
        lock.lock();
    }
}

#pragma once

// The thread on which the cache's one SQLite connection lives. Jobs run there one after
// another, in the order they were posted, so statements never overlap and the UI thread
// never waits for the disk.
//
// Commits only append to the write-ahead log; the worker copies the log into the database
// file (a checkpoint) once the log holds a fair number of pages and no job has come for a
// short while, or right after a job once the log has grown large, so that a burst of writes
// never pays for it inside a commit.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tolvan {

class SqliteConnection;

class SqliteWorker {
public:
    using Job = std::function<void(SqliteConnection&)>;

    // How long the queue stays empty before the log is copied into the database file, and
    // the log pages (4 KiB each) it takes (SQLite's own automatic checkpoint starts at the
    // same size, inside the commit that crosses it).
    static constexpr std::chrono::milliseconds kIdleBeforeCheckpoint{100};
    static constexpr int kIdleCheckpointPages = 1000;
    // Log pages after which a checkpoint runs even while jobs keep coming. Fewer, larger
    // checkpoints copy a page rewritten by many commits once and sync the files less often.
    static constexpr int kBusyCheckpointPages = 8000;

    SqliteWorker();
    // Same as shutDown().
    ~SqliteWorker();
    SqliteWorker(const SqliteWorker&) = delete;
    SqliteWorker& operator=(const SqliteWorker&) = delete;

    // Queues a job; it runs on the worker thread with the connection. Throws
    // std::logic_error after shutDown().
    void post(Job job);

    // Runs every job already posted, closes the connection and ends the thread. Later
    // calls do nothing. Not to be called from a job.
    void shutDown();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::unique_ptr<SqliteConnection> connection_;  // touched only by the worker thread
    std::thread thread_;
};

}  // namespace tolvan

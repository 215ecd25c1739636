#pragma once

// The thread on which the cache's one SQLite connection lives. Jobs run there one after
// another, in the order they were posted, so statements never overlap and the UI thread
// never waits for the disk.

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

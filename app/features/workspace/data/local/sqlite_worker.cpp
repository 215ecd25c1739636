/*
 * Runs posted jobs one by one on a thread that alone uses the SQLite connection, and checkpoints
 * the write-ahead log between jobs. Callers and the loop share the queue and the stop flag, both
 * guarded by the mutex. A stop ends the loop only once the queue is empty.
 */
#include "features/workspace/data/local/sqlite_worker.h"

#include "features/workspace/data/local/sqlite_connection.h"

#include <stdexcept>

namespace tolvan {

// thread_ is the last member, so the mutex, queue and connection exist before run() starts.
SqliteWorker::SqliteWorker() : connection_(std::make_unique<SqliteConnection>()), thread_([this] { run(); }) {}

SqliteWorker::~SqliteWorker() { shutDown(); }

void SqliteWorker::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) throw std::logic_error("SqliteWorker: posted after shutdown");
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SqliteWorker::shutDown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void SqliteWorker::run() {
    const auto hasWork = [this] { return stopping_ || !queue_.empty(); };
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            if (!hasWork() && connection_->walPages() >= kIdleCheckpointPages &&
                !wake_.wait_for(lock, kIdleBeforeCheckpoint, hasWork)) {
                // Released for the checkpoint, so that post() need not wait for the disk.
                lock.unlock();
                connection_->checkpoint();
                continue;
            }
            wake_.wait(lock, hasWork);
            if (queue_.empty()) break;  // stopping and drained
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Jobs report their own failures; nothing may escape and end the thread.
        try {
            job(*connection_);
        } catch (...) {}
        // Frees what the job captured before a checkpoint that may take long.
        job = nullptr;
        if (connection_->walPages() >= kBusyCheckpointPages) connection_->checkpoint();
    }
    // Closing the last connection copies the rest of the log into the database file.
    connection_->close();
}

}  // namespace tolvan

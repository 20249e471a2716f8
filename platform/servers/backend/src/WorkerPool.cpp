/*
 * Runs queued tasks on a fixed set of threads: enqueue adds a task and wakes one thread, run takes
 * the oldest first, and shutdown wakes all threads and joins them once the queue is empty.
 */
#include "WorkerPool.h"

#include <signal.h>

namespace servers::backend {

WorkerPool::WorkerPool(int threads) {
    // Zero or a negative count still makes one thread, as tasks would otherwise never run.
    for (int i = 0; i < (threads > 0 ? threads : 1); ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
}

void WorkerPool::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shutdown_ = true;
    }
    cv_.notify_all();
    for (auto& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    // With the list emptied, the destructor's call after an explicit shutdown finds nothing to
    // join.
    threads_.clear();
}

void WorkerPool::run() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return shutdown_ || !tasks_.empty(); });
            // Connections already accepted are still served at shutdown; their handlers see the
            // server stopping and end quickly.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Called with the mutex released, so other threads can queue and take tasks meanwhile.
        task();
    }
}

}  // namespace servers::backend

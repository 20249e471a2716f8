#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace servers::backend {

// The server's request threads. SIGPIPE is blocked on them: a peer that goes away while a reply
// is written (a client time-out, a dropped connection) must end that write with an error, not
// end the process.
class WorkerPool : public httplib::TaskQueue {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool() override;

    void enqueue(std::function<void()> task) override;
    void shutdown() override;

private:
    void run();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    bool shutdown_ = false;
};

}  // namespace servers::backend

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/HttpRequest.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"

namespace engine {

class Scheduler;
struct BodySink;

// The engine's HTTP client: one instance, created on first use, torn down by Lifecycle::shutdown
// (the worker thread is stopped and joined; it starts again with the next client's first send).
//
// send() queues a request for the client's worker thread, which runs one libcurl transfer at a
// time in queue order. Finished responses wait for the main thread: a scheduler timer hands one
// response per frame to its request's target, then releases the response and the request.
//
// Every transfer reads and writes the cookie jar "cookiejar.txt" in the writable folder, verifies
// the TLS peer and host (against the CA file when one is set, else the library's default store),
// asks for uncompressed bodies, and succeeds only on HTTP status 200; a failed response still
// carries the body and status code received.
class HttpClient : public Object {
public:
    static constexpr const char* kCookieFileName = "cookiejar.txt";

    static HttpClient* getInstance();

    // Retains the request until its response has been handed out. Main thread.
    void send(HttpRequest* request);

    // Seconds. The connect time-out bounds the connection set-up; the read time-out bounds the
    // whole transfer. 30 and 60 from construction; a new value applies from the next transfer.
    void setTimeoutForConnect(int seconds) { connectTimeout_ = seconds; }
    int getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(int seconds) { readTimeout_ = seconds; }
    int getTimeoutForRead() const { return readTimeout_; }

    // The CA bundle that TLS peers are verified against; "" = the transfer library's default.
    void setSSLCAFile(const std::string& path);
    std::string getSSLCAFile() const;

    // A host's view of the traffic: called on the main thread with each response just before it is
    // handed to its target (the request's URL, type and body are the caller's; an observer that
    // prints them leaves out what must stay secret). An empty function ends it.
    using ResponseObserver = std::function<void(const HttpRequest& request, const HttpResponse& response)>;
    void setResponseObserver(ResponseObserver observer) { responseObserver_ = std::move(observer); }

    // Where the User-Agent of each transfer comes from. Called on the worker thread, once per
    // transfer; without a provider no User-Agent is sent.
    void setUserAgentProvider(std::function<std::string()> provider);

    // Empties the cookie file (the file stays). Does not wait for a running transfer: a transfer
    // that started before the call does not write its cookies back, so the next request carries
    // none of the old cookies.
    void clearCookies();

    // The cookie file's path: writable folder + "cookiejar.txt"; "" when the folder is unknown.
    static std::string cookieFilePath();

    // --- Transfer steps, run on the worker thread. ---
    // The settings every transfer shares; false as soon as the transfer library refuses one.
    bool configureCURL(void* curl);
    // One transfer into body; *responseCode gets the HTTP status. 0 on success (status 200),
    // 1 on failure.
    int processGetTask(HttpRequest* request, std::vector<char>* body, int* responseCode);
    int processPostTask(HttpRequest* request, std::vector<char>* body, int* responseCode);

    // Responses finished by the worker and not yet handed out (diagnostics and tests).
    size_t getReadyResponseCount() const;

    // --- Test hooks: wait for the worker instead of running frames by wall time. ---
    // Blocks until at least `count` responses are ready to be handed out, or `timeoutSeconds`
    // pass; true when they are ready.
    bool waitForReadyResponses(size_t count, double timeoutSeconds);
    // Blocks until no request is queued or in transfer, or `timeoutSeconds` pass; true when idle.
    bool waitUntilIdle(double timeoutSeconds);
    // True while the worker thread runs (it starts at the first send and stops at shutdown).
    bool isWorkerRunning() const;

private:
    friend class Singleton<HttpClient>;
    HttpClient();
    // Stops and joins the worker; requests not yet handed out are released without a call.
    ~HttpClient() override;

    void ensureWorker();
    void stopWorker();

    void ensureDispatchScheduled();
    void dispatchResponseCallbacks(float dt);
    void workerLoop();
    // Runs one transfer and fills the response.
    void perform(HttpRequest* request, HttpResponse* response);
    int processTask(HttpRequest* request, bool post, std::vector<char>* body, int* responseCode);
    // Puts a streamed body in place after its transfer (transferred: it completed with status
    // 200), or drops its temporary file; false, with the error text set, when that failed.
    bool finishFile(BodySink& sink, bool transferred);

    std::atomic<int> connectTimeout_{30};
    std::atomic<int> readTimeout_{60};

    mutable std::mutex settingsMutex_;
    std::string caFile_;
    std::function<std::string()> userAgentProvider_;
    ResponseObserver responseObserver_;

    // Guards the cookie file between the worker's write-back and clearCookies.
    std::mutex cookieMutex_;
    uint64_t cookieGeneration_ = 0;

    mutable std::mutex queueMutex_;
    std::condition_variable queueCondition_;
    std::condition_variable progressCondition_;  // a response became ready, or the worker idle
    std::deque<RefPtr<HttpRequest>> requests_;
    std::deque<RefPtr<HttpResponse>> responses_;  // each also holds its request
    bool transferRunning_ = false;
    bool stopping_ = false;
    std::atomic<bool> abortTransfer_{false};  // set by stopWorker: the running transfer ends
    std::thread worker_;
    RefPtr<Scheduler> dispatchScheduler_;  // where the reply timer is registered

    // Worker thread only.
    void* share_ = nullptr;  // CURLSH*: keeps connections, DNS and TLS sessions between transfers
    char errorBuffer_[256] = {};
    // The cookie generation the running transfer saw when it read the cookie file.
    uint64_t transferCookieGeneration_ = 0;
    bool transferHasCookieJar_ = false;
};

}  // namespace engine

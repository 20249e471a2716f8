#include "engine/HttpClient.h"

#include <curl/curl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "foundation/AtomicFile.h"

namespace engine {

namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14 on; an older kernel refuses it and nothing is faulted ahead
#endif

// Faults the pages of a large reserved body in ahead of its bytes, on a thread of its own. Fresh
// memory is cleared by the kernel at its first write; inside the write callback, that clearing
// (and, in a virtual machine, the host's own fault) holds up the transfer, beside it it does not.
// It runs at most kAhead bytes beyond what has arrived, so a server that announces more than it
// sends makes no more of the reserve resident than that. The faulting does not write to the
// memory: the pages the transfer has already filled keep their bytes.
class BodyPrefaulter {
public:
    static constexpr size_t kAhead = 32u << 20;
    // The helper is woken each time this much more has arrived: seldom, as a thread woken often
    // tends to be put beside the one that wakes it, and then takes its time.
    static constexpr size_t kWake = 8u << 20;
    static constexpr size_t kStep = 2u << 20;  // faulted in per call: one large page

    // `data` .. `data + capacity`: the reserved body; the helper starts at once.
    BodyPrefaulter(char* data, size_t capacity) : data_(data), pageSize_(pageSize()) {
        begin_ = std::min(capacity, up(0, pageSize_));
        end_ = std::max(begin_, down(capacity, pageSize_));
        limit_ = std::min(end_, down(kAhead, pageSize_));
        thread_ = std::thread([this] { run(); });
    }
    ~BodyPrefaulter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    BodyPrefaulter(const BodyPrefaulter&) = delete;
    BodyPrefaulter& operator=(const BodyPrefaulter&) = delete;

    // `size` bytes of the body have arrived: the helper may go on to kAhead beyond them.
    void arrived(size_t size) {
        if (size < nextWake_) return;
        nextWake_ = size + kWake;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            limit_ = std::min(end_, down(size + kAhead, pageSize_));
        }
        wake_.notify_one();
    }

private:
    static size_t pageSize() {
        const long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<size_t>(size) : 4096;
    }
    // The offset into the body, moved down (or up) to the nearest boundary of `align` bytes
    // (a power of two) in memory.
    size_t down(size_t offset, size_t align) const {
        return offset - ((reinterpret_cast<uintptr_t>(data_) + offset) & (align - 1));
    }
    size_t up(size_t offset, size_t align) const { return down(offset + align - 1, align); }

    void run() {
        size_t at = begin_;
        for (;;) {
            size_t upTo = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || at < limit_; });
                if (stop_) return;
                upTo = limit_;
            }
            while (at < upTo) {
                const size_t next = std::min(upTo, down(at + kStep, kStep));
                // Refused (an older kernel) or out of memory: the transfer faults its own pages.
                if (::madvise(data_ + at, next - at, kPopulateWrite) != 0) return;
                at = next;
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_) return;
            }
        }
    }

    char* const data_;
    const size_t pageSize_;
    // Offsets into the body, page aligned in memory: the pages wholly inside it.
    size_t begin_ = 0;
    size_t end_ = 0;
    size_t nextWake_ = kWake;  // transfer thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    size_t limit_ = 0;  // the helper may fault in up to here (exclusive)
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

// Where the body of one transfer goes: memory, reserved once from Content-Length, or (a request
// that names a file, status 200) the file's temporary twin.
struct BodySink {
    CURL* curl = nullptr;
    std::vector<char>* body = nullptr;
    const std::string* file = nullptr;
    std::unique_ptr<foundation::AtomicFileWriter> writer;
    // A large reserved body: its pages are faulted in ahead. Stopped before the body could move.
    std::unique_ptr<BodyPrefaulter> prefaulter;
    bool started = false;
    bool writeFailed = false;
};

namespace {

// Redirects a GET follows before it fails.
constexpr long kMaxRedirects = 5;

// The most a body announced by Content-Length reserves up front; a longer one grows from there.
constexpr curl_off_t kMaxReserve = 256 << 20;
// Bytes handed to the body per write call: fewer, larger calls on a fast link.
constexpr long kReceiveBufferSize = 256 * 1024;

// A reserved body this large is filled in large pages, faulted in ahead of its bytes.
constexpr size_t kLargeBody = 8u << 20;

// A large body is filled page by page; large pages make that a few dozen faults, not tens of
// thousands. Only advice: the memory works the same without it.
void preferLargePages(std::vector<char>& body) {
    constexpr uintptr_t kLarge = 2u << 20;
    const auto begin = reinterpret_cast<uintptr_t>(body.data());
    const size_t first = ((begin + kLarge - 1) & ~(kLarge - 1)) - begin;
    const size_t last = ((begin + body.capacity()) & ~(kLarge - 1)) - begin;
    if (last > first && last <= body.capacity()) ::madvise(body.data() + first, last - first, MADV_HUGEPAGE);
}

size_t receiveBody(char* data, size_t size, size_t count, void* userdata) {
    auto* sink = static_cast<BodySink*>(userdata);
    const size_t n = size * count;
    if (!sink->started) {
        sink->started = true;
        long code = 0;
        curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &code);
        if (!sink->file->empty() && code == 200) {
            sink->writer.reset(new foundation::AtomicFileWriter(*sink->file));
        } else {
            curl_off_t length = -1;
            if (curl_easy_getinfo(sink->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0) {
                try {
                    sink->body->reserve(sink->body->size() + static_cast<size_t>(std::min(length, kMaxReserve)));
                    if (sink->body->capacity() - sink->body->size() >= kLargeBody) {
                        preferLargePages(*sink->body);
                        sink->prefaulter.reset(new BodyPrefaulter(sink->body->data(), sink->body->capacity()));
                    }
                } catch (const std::bad_alloc&) {
                    // Grows as it comes instead.
                } catch (const std::system_error&) {
                    // No thread for the helper: the transfer faults its own pages.
                }
            }
        }
    }
    if (sink->writer) {
        if (!sink->writer->append(data, n)) {
            sink->writeFailed = true;
            return 0;  // ends the transfer
        }
        return n;
    }
    if (sink->prefaulter) {
        if (n > sink->body->capacity() - sink->body->size()) {
            sink->prefaulter.reset();  // the body moves: the helper must not follow the old pages
        } else {
            sink->prefaulter->arrived(sink->body->size() + n);
        }
    }
    sink->body->insert(sink->body->end(), data, data + n);
    return n;
}

// Ends a running transfer once the client stops its worker.
int abortWhenStopping(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

}  // namespace

namespace {
Singleton<HttpClient> gHttpClient("HttpClient");
}  // namespace

HttpClient* HttpClient::getInstance() { return gHttpClient.get(); }

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The cookie file is made when missing; an existing one keeps what it holds.
    std::string cookies = cookieFilePath();
    if (!cookies.empty()) {
        if (FILE* file = std::fopen(cookies.c_str(), "a")) std::fclose(file);
    }
}

HttpClient::~HttpClient() {
    stopWorker();
    if (dispatchScheduler_) dispatchScheduler_->unschedule(handler(&HttpClient::dispatchResponseCallbacks), this);
    std::lock_guard<std::mutex> lock(queueMutex_);
    requests_.clear();
    responses_.clear();
}

void HttpClient::ensureWorker() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (worker_.joinable()) return;
    stopping_ = false;
    worker_ = std::thread([this] { workerLoop(); });
}

void HttpClient::stopWorker() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!worker_.joinable()) return;
        stopping_ = true;
    }
    abortTransfer_ = true;
    queueCondition_.notify_all();
    worker_.join();  // a running transfer ends first (bounded by the time-outs)
    std::lock_guard<std::mutex> lock(queueMutex_);
    worker_ = std::thread();
    stopping_ = false;
    abortTransfer_ = false;
}

bool HttpClient::isWorkerRunning() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return worker_.joinable();
}

bool HttpClient::waitForReadyResponses(size_t count, double timeoutSeconds) {
    std::unique_lock<std::mutex> lock(queueMutex_);
    return progressCondition_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                       [&] { return responses_.size() >= count; });
}

bool HttpClient::waitUntilIdle(double timeoutSeconds) {
    std::unique_lock<std::mutex> lock(queueMutex_);
    return progressCondition_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                       [&] { return requests_.empty() && !transferRunning_; });
}

std::string HttpClient::cookieFilePath() {
    std::string folder = EngineFileUtils::getInstance()->getWriteablePath();
    return folder.empty() ? std::string() : folder + kCookieFileName;
}

void HttpClient::setSSLCAFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    caFile_ = path;
}

std::string HttpClient::getSSLCAFile() const {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    return caFile_;
}

void HttpClient::setUserAgentProvider(std::function<std::string()> provider) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    userAgentProvider_ = std::move(provider);
}

void HttpClient::clearCookies() {
    std::string path = cookieFilePath();
    std::lock_guard<std::mutex> lock(cookieMutex_);
    if (!path.empty()) {
        if (FILE* file = std::fopen(path.c_str(), "w")) std::fclose(file);
    }
    ++cookieGeneration_;
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    ensureDispatchScheduled();
    ensureWorker();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        requests_.emplace_back(request);  // kept until its response has been handed out
    }
    queueCondition_.notify_one();
}

size_t HttpClient::getReadyResponseCount() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return responses_.size();
}

void HttpClient::ensureDispatchScheduled() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    ScheduleHandler dispatch = handler(&HttpClient::dispatchResponseCallbacks);
    if (dispatchScheduler_ && dispatchScheduler_ != scheduler) dispatchScheduler_->unschedule(dispatch, this);
    dispatchScheduler_ = scheduler;
    if (!scheduler->isScheduled(dispatch, this)) scheduler->schedule(dispatch, this, 0, false);
}

void HttpClient::dispatchResponseCallbacks(float) {
    RefPtr<HttpResponse> response;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (responses_.empty()) return;
        response = std::move(responses_.front());
        responses_.pop_front();
    }
    KeepAlive self(this);  // a callback may shut the client down
    HttpRequest* request = response->getHttpRequest();
    if (responseObserver_ && request) responseObserver_(*request, *response);
    Object* target = request->getTarget();
    if (target) {
        if (HttpHandler handler = request->getHandler())
            (target->*handler)(this, response);
        else if (CallFuncNDHandler legacy = request->getLegacyHandler())
            (target->*legacy)(nullptr, response);
    }
    // The response goes here, and with it the request (send() kept it through the response).
}

void HttpClient::workerLoop() {
    share_ = curl_share_init();
    if (share_) {
        CURLSH* share = static_cast<CURLSH*>(share_);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    for (;;) {
        RefPtr<HttpRequest> request;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueCondition_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
            if (stopping_) break;
            request = std::move(requests_.front());
            requests_.pop_front();
            transferRunning_ = true;
        }
        // The response takes over the request's reference, so the worker never drops the last
        // one (a request's target is released on the main thread, with the response).
        auto response = RefPtr<HttpResponse>::adopt(new HttpResponse(request));
        request.reset();
        perform(response->getHttpRequest(), response);
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            responses_.push_back(std::move(response));
            transferRunning_ = false;
        }
        progressCondition_.notify_all();
    }
    if (share_) curl_share_cleanup(static_cast<CURLSH*>(share_));
    share_ = nullptr;
}

void HttpClient::perform(HttpRequest* request, HttpResponse* response) {
    int code = 0;
    int result = 1;
    errorBuffer_[0] = '\0';
    switch (request->getRequestType()) {
        case HttpRequest::Type::Get:
            result = processGetTask(request, response->getResponseData(), &code);
            break;
        case HttpRequest::Type::Post:
            result = processPostTask(request, response->getResponseData(), &code);
            break;
        default:
            std::snprintf(errorBuffer_, sizeof errorBuffer_, "unknown request type");
            break;
    }
    response->setResponseCode(code);
    response->setSucceed(result == 0);
    if (result != 0) response->setErrorBuffer(errorBuffer_);
}

bool HttpClient::finishFile(BodySink& sink, bool transferred) {
    const std::string& file = *sink.file;
    if (sink.writeFailed) {
        std::snprintf(errorBuffer_, sizeof errorBuffer_, "cannot write the body to %s", file.c_str());
        return false;  // the writer goes uncommitted: its temporary file is removed
    }
    if (!transferred) return true;  // the transfer's own failure stands; nothing is renamed
    const bool committed = sink.writer ? sink.writer->commit() : foundation::AtomicFile::write(file, "", 0);
    if (!committed)
        std::snprintf(errorBuffer_, sizeof errorBuffer_, "cannot put the body in place at %s", file.c_str());
    return committed;
}

bool HttpClient::configureCURL(void* handle) {
    CURL* curl = static_cast<CURL*>(handle);
    if (!curl) return false;
    static_assert(sizeof errorBuffer_ >= CURL_ERROR_SIZE, "curl's error buffer size");
    if (curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer_) != CURLE_OK) return false;
    if (curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(readTimeout_.load())) != CURLE_OK) return false;
    if (curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout_.load())) != CURLE_OK)
        return false;
    if (curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) != CURLE_OK) return false;

    // The cookie file, formed anew for every transfer. The generation read here decides at the
    // end whether this transfer may write its cookies back (clearCookies raises it).
    std::string cookies = cookieFilePath();
    transferHasCookieJar_ = !cookies.empty();
    {
        std::lock_guard<std::mutex> lock(cookieMutex_);
        transferCookieGeneration_ = cookieGeneration_;
    }
    if (!cookies.empty()) {
        if (curl_easy_setopt(curl, CURLOPT_COOKIEJAR, cookies.c_str()) != CURLE_OK) return false;
        if (curl_easy_setopt(curl, CURLOPT_COOKIEFILE, cookies.c_str()) != CURLE_OK) return false;
    }

    std::string caFile = getSSLCAFile();
    if (!caFile.empty() && curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str()) != CURLE_OK) return false;
    if (curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "identity") != CURLE_OK) return false;
    // Peer and host verification keep the library's defaults (both on); nothing here turns them
    // off. Connections, DNS answers and TLS sessions are kept between transfers.
    if (share_ && curl_easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH*>(share_)) != CURLE_OK) return false;
    return true;
}

int HttpClient::processGetTask(HttpRequest* request, std::vector<char>* body, int* responseCode) {
    return processTask(request, false, body, responseCode);
}

int HttpClient::processPostTask(HttpRequest* request, std::vector<char>* body, int* responseCode) {
    return processTask(request, true, body, responseCode);
}

int HttpClient::processTask(HttpRequest* request, bool post, std::vector<char>* body, int* responseCode) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::snprintf(errorBuffer_, sizeof errorBuffer_, "cannot create a transfer");
        return 1;
    }
    curl_slist* headers = nullptr;
    bool ok = configureCURL(curl);
    if (ok && !request->getHeaders().empty()) {
        for (const std::string& line : request->getHeaders()) headers = curl_slist_append(headers, line.c_str());
        ok = curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
    }
    std::function<std::string()> provider;
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        provider = userAgentProvider_;
    }
    std::string userAgent = provider ? provider() : std::string();
    if (ok && !userAgent.empty()) ok = curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_URL, request->getUrl()) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, post ? 0L : 1L) == CURLE_OK;
    // A redirect may only lead to HTTPS (never down to plain HTTP), and only a few of them: a
    // chain longer than kMaxRedirects fails the transfer.
    ok = ok && curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
    BodySink sink;
    sink.curl = curl;
    sink.body = body;
    sink.file = &request->getResponseFile();
    ok = ok && curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferSize) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receiveBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abortTransfer_) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    if (post) {
        // The exact size goes with the body, so zero bytes inside it are sent as they are.
        const char* data = request->getRequestDataSize() > 0 ? request->getRequestData() : "";
        ok = ok && curl_easy_setopt(curl, CURLOPT_POST, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                                    static_cast<curl_off_t>(request->getRequestDataSize())) == CURLE_OK;
        ok = ok && curl_easy_setopt(curl, CURLOPT_POSTFIELDS, data) == CURLE_OK;
    }

    long code = 0;
    if (ok) {
        ok = curl_easy_perform(curl) == CURLE_OK;
        sink.prefaulter.reset();
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    } else if (errorBuffer_[0] == '\0') {
        std::snprintf(errorBuffer_, sizeof errorBuffer_, "transfer settings refused");
    }
    if (responseCode) *responseCode = static_cast<int>(code);
    if (!sink.file->empty()) ok = finishFile(sink, ok && code == 200) && ok;

    // The jar is written when the handle goes. A transfer that began before clearCookies leaves
    // the emptied file alone.
    {
        std::lock_guard<std::mutex> lock(cookieMutex_);
        if (transferHasCookieJar_ && transferCookieGeneration_ != cookieGeneration_)
            curl_easy_setopt(curl, CURLOPT_COOKIEJAR, static_cast<char*>(nullptr));
        curl_easy_cleanup(curl);
    }
    curl_slist_free_all(headers);
    return ok && code == 200 ? 0 : 1;
}

}  // namespace engine

// A 50 MiB download over HTTPS on loopback: the engine's HTTP client (the body in memory, and
// streamed to a file) against libcurl's own transfer to a discarding sink, from the same local
// TLS server in the same run. Reported: throughput (bytes_per_second), `ratio` (the bare time over
// ours: the share of curl's throughput we reach) and `peakRssMB`, the largest resident size the
// process had while the benchmark ran (the server's share included, the same for every row).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/HttpClient.h"
#include "engine/standin/Log.h"
#include "servers/Certificates.h"

namespace {

using Clock = std::chrono::steady_clock;
// 50u << 20 is 52,428,800 bytes. The server promises exactly this length and the bare run checks
// its byte count against it.
constexpr size_t kSize = 50u << 20;

// Samples the resident size every half millisecond while it lives.
class RssSampler {
public:
    // The thread starts inside the initialiser list and reads stop_ and peak_ at once. Members are
    // initialised in declaration order, so thread_ must stay declared last.
    RssSampler()
        : thread_([this] {
              while (!stop_) {
                  // Only this thread stores to peak_, so the separate load and store cannot lose a
                  // larger value.
                  peak_ = std::max(peak_.load(), current());
                  std::this_thread::sleep_for(std::chrono::microseconds(500));
              }
          }) {}
    // The join must finish before the members go: the thread uses them, and destroying a joinable
    // std::thread ends the program.
    ~RssSampler() {
        stop_ = true;
        thread_.join();
    }
    // Takes one more reading, so a peak is available even if the sampler thread has not yet run.
    double peakMB() const { return static_cast<double>(std::max(peak_.load(), current())) / (1 << 20); }
    static size_t current() {
        long pages = 0, resident = 0;
        // The second number in statm is the resident size in pages: 2560 pages of 4096 bytes give
        // 10 MB. A failed read gives 0, which cannot raise the peak.
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        return static_cast<size_t>(resident) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<size_t> peak_{0};
    std::thread thread_;
};

// If the certificates cannot be made or written, the constructor returns early and `server` stays
// null; the benchmarks test for that and skip.
struct Server {
    std::shared_ptr<servers::TestCertificates> certificates = servers::TestCertificates::generate();
    std::string folder;
    std::string caFile;
    std::string pattern = std::string(256 * 1024, 'b');  // the body repeats it, so the server holds little
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;

    Server() {
        char name[] = "/tmp/bingo-http-bench-XXXXXX";
        if (::mkdtemp(name)) folder = name;
        caFile = folder + "/gd_bundle.crt";
        if (!certificates || !certificates->writeCaBundle(caFile)) return;
        // Marks every 4096th byte with a letter that cycles through the alphabet: index 0 gets
        // 'a', 4096 gets 'b', and 106496 (26 * 4096) gets 'a' again.
        for (size_t i = 0; i < pattern.size(); i += 4096) pattern[i] = static_cast<char>('a' + (i / 4096) % 26);
        server = std::make_unique<httplib::SSLServer>(certificates->serverCertificate(), certificates->serverKey());
        server->Get("/blob", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kSize, "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // Each call sends at most up to the end of the pattern,
                                         // and httplib calls again with the advanced offset until
                                         // kSize bytes are out. At offset 300000, `at` is 37856
                                         // and no more than 224288 bytes go out.
                                         const size_t at = offset % pattern.size();
                                         sink.write(pattern.data() + at, std::min(length, pattern.size() - at));
                                         return true;
                                     });
        });
        // Binding comes before the thread starts, so the port chosen by the system is known to
        // url(). Listening blocks until stop(), hence the thread of its own.
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine::setLogLevel(engine::LogLevel::Warning);
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(folder + "/");
        engine::GLView* view = engine::GLView::create("bench");
        view->setFrameSize(480, 320);
        engine::Director::getInstance()->setOpenGLView(view);
    }
    // The order matters: the client is given time to finish while the server still answers, stop()
    // lets the listening thread end so that join() returns, and the files go before rmdir, which
    // removes only an empty folder.
    ~Server() {
        engine::HttpClient::getInstance()->waitUntilIdle(10);
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        for (const char* file : {"/gd_bundle.crt", "/cookiejar.txt", "/download.bin"})
            std::remove((folder + file).c_str());
        ::rmdir(folder.c_str());
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port) + "/blob"; }
};

// Built on first use and kept until exit, so every benchmark shares one server, certificate and
// port.
Server& server() {
    static Server s;
    return s;
}

// Mean seconds per bare transfer. It stays 0 until the bare benchmark has run, and download() then
// reports no ratio.
double gBareSeconds = 0;

// Must return the full size: libcurl aborts the transfer on any other count.
size_t discard(char*, size_t size, size_t count, void* total) {
    *static_cast<size_t*>(total) += size * count;
    return size * count;
}

void BM_Download50MiB_Bare(benchmark::State& state) {
    Server& s = server();
    if (!s.server) {
        state.SkipWithError("no server");
        return;
    }
    RssSampler rss;
    // One handle serves all iterations, so libcurl can keep the connection open and spare later
    // transfers the TLS handshake.
    CURL* curl = curl_easy_init();
    size_t received = 0;
    // libcurl copies string options, so the temporary from url() may end with this statement.
    curl_easy_setopt(curl, CURLOPT_URL, s.url().c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, s.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "identity");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    const auto start = Clock::now();
    for (auto _ : state) {
        // discard() only adds, so the count must restart for the comparison with kSize.
        received = 0;
        if (curl_easy_perform(curl) != CURLE_OK || received != kSize) {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
    gBareSeconds =
        std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    state.counters["peakRssMB"] = rss.peakMB();
}

class Sink : public engine::Object {
public:
    void onReply(engine::HttpClient*, engine::HttpResponse* response) {
        ok = response->isSucceed();
        bytes = response->getResponseData()->size();
    }
    bool ok = false;
    size_t bytes = 0;
};

// toFile: the body streams into the writable folder's "download.bin" instead of memory.
void download(benchmark::State& state, bool toFile) {
    Server& s = server();
    if (!s.server) {
        state.SkipWithError("no server");
        return;
    }
    RssSampler rss;
    engine::HttpClient* client = engine::HttpClient::getInstance();
    client->setSSLCAFile(s.caFile);
    auto* sink = new Sink();
    const std::string file = s.folder + "/download.bin";
    const auto start = Clock::now();
    for (auto _ : state) {
        // Cleared each time, so an earlier success cannot pass for a reply that never came.
        sink->ok = false;
        auto* request = new engine::HttpRequest();
        request->setUrl(s.url().c_str());
        request->setResponseCallback(sink, engine::handler(&Sink::onReply));
        if (toFile) request->setResponseFile(file);
        client->send(request);
        request->release();
        // Waits for the reply to be ready, then one mainLoop() must deliver it to the sink,
        // because `ok` is tested straight afterwards. Both calls are part of the measured time.
        client->waitForReadyResponses(1, 30);
        engine::Director::getInstance()->mainLoop();
        if (!sink->ok) {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
    const double seconds =
        std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    // Bare over ours, so higher is better: 0.20 s against 0.25 s gives 0.8.
    if (gBareSeconds > 0) state.counters["ratio"] = gBareSeconds / seconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    state.counters["peakRssMB"] = rss.peakMB();
    // Released only after the loop, since each request names the sink as its callback target.
    sink->release();
    std::remove(file.c_str());
}

void BM_Download50MiB_Ours(benchmark::State& state) { download(state, false); }
void BM_Download50MiBToFile_Ours(benchmark::State& state) { download(state, true); }

// Benchmarks run in the order registered, so the bare one comes first to set gBareSeconds. Real
// time is used because much of the work happens on other threads, which the main thread's CPU time
// would miss.
BENCHMARK(BM_Download50MiB_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Download50MiB_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Download50MiBToFile_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

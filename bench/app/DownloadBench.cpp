// A 50 MB file from the backend stand-in over HTTPS on loopback: the download manager (worker
// thread, temporary file, sync and rename, messages handed out on the main thread) against a bare
// libcurl easy transfer of the same URL into a plain file, in the same run. Each iteration does
// one of each, in turn, so both see the same machine load; the counters give the ratio of the
// two times (manager / bare) over the iterations: min, median and max.
//
// A third case, the bare transfer into a temporary file that is synced and renamed (what the
// manager's crash-safe write costs by itself), shows how much of the difference that is.
//
// The fixture is generated at start in a temporary folder and removed at exit.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "App/DownloadManager.h"
#include "engine/HttpClient.h"
#include "servers/Crypto.h"
#include "servers/backend/BackendServer.h"

namespace {

constexpr size_t kFileSize = 50u * 1024 * 1024;

struct Stand {
    std::string folder;
    std::unique_ptr<servers::backend::BackendServer> server;
    std::string url;
    std::string caFile;

    Stand() {
        char pattern[] = "/tmp/download-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        std::string images = folder + "/fixtures/images";
        if (::mkdir((folder + "/fixtures").c_str(), 0755) != 0 || ::mkdir(images.c_str(), 0755) != 0) std::abort();
        std::string body(kFileSize, '\0');
        std::mt19937_64 random(7);
        for (size_t i = 0; i + 8 <= body.size(); i += 8) {
            uint64_t v = random();
            std::memcpy(&body[i], &v, 8);
        }
        FILE* out = std::fopen((images + "/large.bin").c_str(), "wb");
        std::fwrite(body.data(), 1, body.size(), out);
        std::fclose(out);

        servers::backend::BackendConfig config;
        config.webApiSecret = servers::randomHex(16);
        config.fixturesDir = folder + "/fixtures";
        caFile = folder + "/gd_bundle.crt";
        config.caBundlePath = caFile;
        server = std::make_unique<servers::backend::BackendServer>(config);
        if (!server->start()) std::abort();
        url = server->baseUrl() + "/assets/images/large.bin";
        engine::HttpClient::getInstance()->setSSLCAFile(caFile);
    }
    ~Stand() {
        server.reset();
        ::nftw(
            folder.c_str(), [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
};

Stand& stand() {
    static Stand s;
    return s;
}

size_t toFile(char* data, size_t size, size_t count, void* user) {
    return std::fwrite(data, size, count, static_cast<FILE*>(user)) * size;
}

// The bare transfer: the same settings a careful client would use, into a plain file.
bool bareTransfer(const std::string& url, const std::string& caFile, const std::string& target, bool syncAndRename) {
    std::string path = syncAndRename ? target + ".tmp" : target;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &toFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    bool ok = result == CURLE_OK && status == 200;
    if (syncAndRename) {
        std::fflush(file);
        ok = ok && ::fsync(fileno(file)) == 0;
    }
    ok = std::fclose(file) == 0 && ok;
    if (syncAndRename) ok = ok && std::rename(path.c_str(), target.c_str()) == 0;
    return ok;
}

class Finished : public DownloadManagerDelegateProtocol {
public:
    void onComplete(DownloadableContent*, DownloadManager::ErrorCode errorCode) override {
        done = true;
        code = errorCode;
    }
    bool done = false;
    int code = -1;
};

// One download through the manager, its messages handed out as the main loop would.
bool managerTransfer(const std::string& url, const std::string& target) {
    Finished finished;
    DownloadableContent* job = new DownloadableContent(url, target, &finished);
    DownloadManager* manager = DownloadManager::getInstance();
    bool started = manager->downloadAsync(job);
    job->release();
    if (!started) return false;
    while (!finished.done) {
        manager->waitForMessages(1, 60.0);
        manager->update(0);
    }
    return finished.code == DownloadManager::kDownloadOK;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void summarise(benchmark::State& state, std::vector<double> ratios, double managerTotal, double bareTotal) {
    std::sort(ratios.begin(), ratios.end());
    if (ratios.empty()) return;
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_max"] = ratios.back();
    state.counters["manager_s"] = managerTotal / static_cast<double>(ratios.size());
    state.counters["bare_s"] = bareTotal / static_cast<double>(ratios.size());
}

void runPairs(benchmark::State& state, bool syncAndRename) {
    Stand& s = stand();
    std::string managerTarget = s.folder + "/by-manager.bin";
    std::string bareTarget = s.folder + "/bare.bin";
    std::vector<double> ratios;
    double managerTotal = 0, bareTotal = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!managerTransfer(s.url, managerTarget)) state.SkipWithError("manager download failed");
        auto t1 = std::chrono::steady_clock::now();
        if (!bareTransfer(s.url, s.caFile, bareTarget, syncAndRename)) state.SkipWithError("bare download failed");
        auto t2 = std::chrono::steady_clock::now();
        double manager = seconds(t1 - t0), bare = seconds(t2 - t1);
        managerTotal += manager;
        bareTotal += bare;
        ratios.push_back(manager / bare);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(kFileSize));
    summarise(state, ratios, managerTotal, bareTotal);
}

void BM_ManagerAgainstBareCurl(benchmark::State& state) { runPairs(state, false); }
void BM_ManagerAgainstBareCurlSyncedAndRenamed(benchmark::State& state) { runPairs(state, true); }

BENCHMARK(BM_ManagerAgainstBareCurl)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ManagerAgainstBareCurlSyncedAndRenamed)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

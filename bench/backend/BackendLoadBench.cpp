// The web backend under load: many clients at once, each creating an account and then sending
// changes that the backend must store before it answers. Every request is a fresh HTTPS
// connection, as the game's client makes them. Reported: requests per second, the 50th and 99th
// percentile of the request times, and the requests that failed (time-outs, refused
// connections, a status other than 0).
#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "servers/Json.h"
#include "servers/backend/BackendServer.h"

namespace {

constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One client: its own cookie store, a new connection per request.
class Client {
public:
    Client(std::string base, std::string caFile) : base_(std::move(base)), caFile_(std::move(caFile)) {
        share_ = curl_share_init();
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~Client() { curl_share_cleanup(share_); }

    // True when the reply was HTTP 200 with envelope status 0.
    bool post(const std::string& path, const std::string& body) {
        std::string reply;
        CURL* curl = curl_easy_init();
        std::string url = base_ + path;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_SHARE, share_);
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        bool ok = curl_easy_perform(curl) == CURLE_OK;
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        curl_easy_cleanup(curl);
        if (!ok || code != 200) return false;
        servers::JsonPtr root = servers::parseJson(reply);
        if (servers::jsonInt(root.get(), "status", -1) != 0) return false;
        if (json_t* response = servers::jsonObject(root.get(), "response")) {
            int64_t id = servers::jsonInt(response, "id");
            if (id > 0) id_ = id;
        }
        return true;
    }
    int64_t id() const { return id_; }

private:
    std::string base_;
    std::string caFile_;
    CURLSH* share_;
    int64_t id_ = 0;
};

// Arguments: clients, requests per client (the first creates the account, the others change it).
void BM_BackendChangesUnderLoad(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const int requests = static_cast<int>(state.range(1));
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The state file on a disk, not in memory: the cost of durable writes is what is measured.
    char folder[] = "/var/tmp/bingo-backend-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("cannot make a folder");
        return;
    }
    const std::string dir = folder;

    std::vector<double> times;
    int failed = 0;
    double seconds = 0;
    for (auto _ : state) {
        servers::backend::BackendConfig config;
        config.webApiSecret = kSecret;
        config.stateFile = dir + "/players.json";
        config.caBundlePath = dir + "/ca.crt";
        servers::backend::BackendServer server(config);
        if (!server.start()) {
            state.SkipWithError(server.lastError().c_str());
            break;
        }
        std::vector<std::vector<double>> perClient(static_cast<size_t>(clients));
        std::atomic<int> failures{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                Client client(server.baseUrl(), config.caBundlePath);
                while (!go.load()) std::this_thread::yield();
                for (int r = 0; r < requests; ++r) {
                    auto start = std::chrono::steady_clock::now();
                    bool ok =
                        r == 0 || client.id() == 0
                            ? client.post("/account/create",
                                          "playername=Load" + std::to_string(c) + "&timezone=UTC&secret=" + kSecret)
                            : client.post("/user/updateadvertisingid", "userid=" + std::to_string(client.id()) +
                                                                           "&advertiseid=ad-" + std::to_string(r));
                    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                    perClient[static_cast<size_t>(c)].push_back(took.count());
                    if (!ok) ++failures;
                }
            });
        }
        auto start = std::chrono::steady_clock::now();
        go = true;
        for (auto& t : threads) t.join();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        server.stop();
        failed = failures.load();
        times.clear();
        for (auto& list : perClient) times.insert(times.end(), list.begin(), list.end());
        ::unlink(config.stateFile.c_str());
    }
    std::sort(times.begin(), times.end());
    auto percentile = [&](double p) {
        return times.empty() ? 0.0 : times[std::min(times.size() - 1, static_cast<size_t>(p * times.size()))];
    };
    state.counters["requests_per_s"] = seconds > 0 ? static_cast<double>(times.size()) / seconds : 0;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
    state.counters["failed"] = failed;
    std::string ca = dir + "/ca.crt";
    ::unlink(ca.c_str());
    ::rmdir(dir.c_str());
}

}  // namespace

BENCHMARK(BM_BackendChangesUnderLoad)
    ->Args({200, 50})
    ->Args({20, 50})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The backend against clients that do not play fair: head sections without end, connections
// that trickle their request a byte at a time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "BackendFixture.h"

namespace {

using backendtest::BackendTest;

// Write callback for libcurl. It must return the full byte count, because curl aborts the transfer
// on any other value.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Leaves starting the server to each test, since limits such as the thread count must be in config
// before startServer().
class HostileClients : public BackendTest {
protected:
    // A GET with `count` extra header lines of `size` bytes each; the HTTP status (0: failed).
    long getWithHeaders(int count, size_t size) {
        CURL* curl = curl_easy_init();
        curl_slist* headers = nullptr;
        // curl copies each string, so the temporary may go at once, but the returned list head has
        // to be kept for the next append.
        for (int i = 0; i < count; ++i)
            headers =
                curl_slist_append(headers, ("X-Pad-" + std::to_string(i) + ": " + std::string(size, 'p')).c_str());
        std::string url = server->baseUrl() + "/info/levelconfig", body;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, config.caBundlePath.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        long status = 0;
        // The status stays 0 when the transfer fails, for example when the server closes while
        // headers are still being sent.
        if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // curl does not copy the header list, so it is freed only after the transfer.
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        return status;
    }

    // Opens bare TCP to the server's port with no TLS handshake, so the caller decides which bytes
    // are sent. The caller closes the descriptor.
    int rawConnection() const {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(server->port()));
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    }
};

TEST_F(HostileClients, AHeadSectionOverItsLimitIsAnswered431AndTheServerGoesOn) {
    dir.write("LevelData.xml", "<dataRoot fileVersion=\"1\"/>");
    startServer();
    EXPECT_EQ(getWithHeaders(40, 1024), 200) << "40 KiB of headers are within the limit";
    EXPECT_EQ(getWithHeaders(80, 1024), 431);
    // A head of megabytes is cut off at the limit, not read whole.
    long huge = getWithHeaders(400, 8000);
    EXPECT_NE(huge, 200);
    EXPECT_EQ(client->get("/info/levelconfig").status, 200) << "the server is still there";
}

TEST_F(HostileClients, TricklingClientsNeitherTakeEveryThreadNorStayForever) {
    // Both limits are set before the start. Twelve slow connections face two workers, and 1500 ms
    // is well below the six seconds that each trickler keeps trying.
    config.workerThreads = 2;
    config.requestTimeoutMs = 1500;
    startServer();
    // More slow clients than threads kept ready: each sends a byte of a TLS hello now and then.
    constexpr int kSlow = 12;
    std::vector<int> slow;
    for (int i = 0; i < kSlow; ++i) slow.push_back(rawConnection());
    std::atomic<int> closedByServer{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> tricklers;
    for (int fd : slow) {
        tricklers.emplace_back([fd, &closedByServer, &stop] {
            const unsigned char hello[] = {0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01, 0xfc, 0x03, 0x03};
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
            for (size_t i = 0; !stop && std::chrono::steady_clock::now() < until; ++i) {
                ::send(fd, &hello[i % sizeof hello], 1, MSG_NOSIGNAL);
                pollfd p{fd, POLLIN, 0};
                // Polling also paces the loop at up to 100 ms a byte. It wakes for data as well as
                // for a close, and a recv result of zero or less tells the close apart.
                if (::poll(&p, 1, 100) > 0) {
                    char byte;
                    if (::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                        ++closedByServer;
                        return;
                    }
                }
            }
        });
    }
    // Gives the slow connections time to occupy the server before the ordinary client arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto other = newClient();
    other->setTimeoutMs(5000);
    backendtest::HttpResult created = createAccount(*other, "Patient");
    EXPECT_EQ(created.envelopeStatus(), 0) << "an ordinary client is served beside the slow ones: " << created.code;
    for (auto& t : tricklers) t.join();
    stop = true;
    EXPECT_EQ(closedByServer.load(), kSlow) << "each slow connection is closed at its request time-out";
    // Closed only after the joins, as the threads use these descriptors until they end.
    for (int fd : slow) ::close(fd);
}

}  // namespace

// The HTTP client against local servers on 127.0.0.1: an HTTPS server with a CA made for the test,
// and raw sockets for servers that misbehave. Waiting for the worker thread is done in real time
// with a deadline, running frames on the manual clock meanwhile.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <httplib.h>
#include <functional>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/testing/EngineTest.h"
#include "servers/Certificates.h"
#include "testsupport/TempDir.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using namespace std::chrono_literals;

// Values copied out of a response while its callback runs, so the tests can check them later
// without touching the response again.
struct Reply {
    std::string tag;
    bool succeed = false;
    int code = 0;
    std::string body;
    std::string error;
    // The Director's total frame count when the callback ran. Two replies handed out in
    // neighbouring frames differ by exactly 1 here.
    uint64_t frame = 0;
    bool legacy = false;
    bool nodeWasNull = false;
};

// Hears replies; counts its own destruction so tests see when the request let go of it.
class Receiver : public engine::Object {
public:
    // Both pointers are borrowed and must outlive the receiver. `destroyed` may be null, in which
    // case the destructor counts nothing.
    explicit Receiver(std::vector<Reply>* replies, int* destroyed = nullptr)
        : replies_(replies), destroyed_(destroyed) {}
    ~Receiver() override {
        if (destroyed_) ++*destroyed_;
    }

    void onReply(HttpClient*, HttpResponse* response) { replies_->push_back(read(response)); }

    // The older callback shape passes the response as an untyped pointer. The cast is unchecked,
    // so this handler relies on the client passing an HttpResponse as `data`.
    void onLegacyReply(engine::Node* node, void* data) {
        Reply reply = read(static_cast<HttpResponse*>(data));
        reply.legacy = true;
        reply.nodeWasNull = node == nullptr;
        replies_->push_back(reply);
    }

private:
    static Reply read(HttpResponse* response) {
        Reply reply;
        reply.tag = response->getHttpRequest()->getTag();
        reply.succeed = response->isSucceed();
        reply.code = response->getResponseCode();
        // Copying by iterator range keeps zero bytes inside the body; going through a C string
        // would stop at the first one.
        reply.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        reply.error = response->getErrorBuffer();
        reply.frame = engine::Director::getInstance()->getTotalFrames();
        return reply;
    }

    std::vector<Reply>* replies_;
    int* destroyed_;
};

// A request that tells when it is destroyed.
class CountedRequest : public HttpRequest {
public:
    // Unlike Receiver, the counter is required here: the destructor writes through it without a
    // null check.
    explicit CountedRequest(int* destroyed) : destroyed_(destroyed) {}
    ~CountedRequest() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// A one-shot gate a server handler waits on (bounded, so a failing test cannot hang).
class Gate {
public:
    // The flag changes under the mutex, so a waiter that has just found it false cannot miss the
    // notification. The gate never closes again: later waits return at once, and opening it twice,
    // as TearDown may do after a test, changes nothing.
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        condition_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers spurious wake-ups and a gate opened before the wait began. The
        // result is ignored: after 10 seconds the handler goes on as if the gate had been opened.
        condition_.wait_for(lock, 10s, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool open_ = false;
};

// A TCP listener on 127.0.0.1 that accepts one connection, reads the request head and then
// answers with `reply` and closes (after `holdBeforeClose`), or (with an empty reply) holds the
// connection without ever answering until the test ends.
class RawServer {
public:
    // The socket is already listening when the constructor returns, so a client may connect before
    // the thread reaches accept().
    explicit RawServer(std::string reply, std::chrono::milliseconds holdBeforeClose = {})
        : reply_(std::move(reply)), hold_(holdBeforeClose) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at zero, which makes the kernel pick a free one; getsockname() then
        // reads back which one it chose.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // Each step runs only if the one before it succeeded. If any fails, `port_` stays 0.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 4) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port_ = ntohs(addr.sin_port);
        // With an empty reply no thread starts and nobody calls accept(). The kernel still
        // completes the connection from the listen backlog, so the client connects and sends its
        // request, then waits in vain.
        if (!reply_.empty()) thread_ = std::thread([this] { serveOnce(); });
    }
    ~RawServer() {
        ::shutdown(fd_, SHUT_RDWR);
        // Shutting down the listening socket wakes a thread still blocked in accept(), which
        // happens when no client ever came. The descriptor is closed only after the join, so the
        // thread cannot use a number that has been reused meanwhile.
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    // Runs on `thread_`. It reads only up to the blank line that ends the request head, so it
    // suits requests without a body.
    void serveOnce() {
        int client = ::accept(fd_, nullptr, nullptr);
        // This is the normal way out when the destructor shuts the listener down before any client
        // has connected.
        if (client < 0) return;
        std::string head;
        char buffer[1024];
        // The search covers all bytes gathered so far, because the blank line may be split between
        // two recv() calls. The head is read before answering since closing a socket with unread
        // input can reset the connection and lose the reply.
        while (head.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<size_t>(n));
        }
        ::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        // While this sleeps the connection stays open, so a body shorter than its announced length
        // looks like a stall to the client and not like a close.
        std::this_thread::sleep_for(hold_);
        ::close(client);
    }

    std::string reply_;
    std::chrono::milliseconds hold_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Shared setup for the client tests. A test queues requests with send(), waitForReplies() runs
// frames until the callbacks have fired, and `receiver` appends each answer to `replies`. Plain
// HTTP tests skip startServer() and use a RawServer.
class HttpClientTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // This must come before a test first calls HttpClient::getInstance(), because constructing
        // the client creates cookiejar.txt in the writeable folder. Each test thus gets its own
        // jar inside its temporary folder.
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(dir.path() + "/");
        certificates = servers::TestCertificates::generate();
        ASSERT_TRUE(certificates);
        caFile = dir.file("gd_bundle.crt");
        ASSERT_TRUE(certificates->writeCaBundle(caFile));
    }

    void TearDown() override {
        // A test that failed early may have left the "/slow" handler waiting. Opening the gate
        // lets it finish now and not after its 10-second limit.
        slowGate.open();
        // The client goes first: its worker is joined and its kept-alive connections close, so
        // the server stops at once instead of waiting out their keep-alive time.
        engine::testing::endLife();
        if (server) {
            server->stop();
            serverThread.join();
        }
        // Drops the fixture's own reference, taken when the member was created. It comes after the
        // client has ended, so no callback can still be on its way.
        receiver->release();
        EngineTest::TearDown();
    }

    // Starts the HTTPS server and makes the client trust the test CA.
    void startServer() {
        server = std::make_unique<httplib::SSLServer>(certificates->serverCertificate(), certificates->serverKey());
        // Kept-alive connections end soon after the last request, so stopping takes no long.
        server->set_keep_alive_timeout(1);
        server->Get("/hello",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        server->Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "application/octet-stream");
        });
        // The three values are joined with "|" so that one string comparison checks them all.
        server->Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Bingo") + "|" + req.get_header_value("User-Agent") + "|" +
                                req.get_header_value("Accept-Encoding"),
                            "text/plain");
        });
        server->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server->Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"status\":7}", "application/json");
        });
        // The body "moved" shows a test whether the client stopped at the redirect; a client that
        // followed it reports "hello".
        auto redirect = [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/hello");
            res.set_content("moved", "text/plain");
        };
        server->Get("/moved", redirect);
        server->Post("/moved", redirect);
        // "/hops/N" redirects to "/hops/N-1" until "/hops/0" answers.
        server->Get(R"(/hops/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The captured number is how many redirects remain. "/hops/5" goes through 4, 3, 2 and
            // 1 to "/hops/0", so the client must follow five redirects to read "arrived".
            int left = std::stoi(req.matches[1]);
            if (left == 0) {
                res.set_content("arrived", "text/plain");
                return;
            }
            res.status = 302;
            res.set_header("Location", "/hops/" + std::to_string(left - 1));
        });
        // `plainLocation` is read at the time of the request, so the test must have set it before
        // it sends one here.
        server->Get("/downgrade", [this](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", plainLocation);
        });
        server->Get("/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sid=first; Path=/");
            res.set_content("in", "text/plain");
        });
        // Answers with the client's own source port, which stays the same as long as the
        // connection is reused.
        server->Get("/port", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        server->Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        // Runs on a server thread, hence the atomic flags. `slowEntered` tells the test that the
        // request is in flight, and `slowLeft` that the handler got past the gate. The cookie is
        // set only after the gate, so it reaches the client late.
        server->Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            slowEntered = true;
            slowGate.wait();
            res.set_header("Set-Cookie", "sid=late; Path=/");
            res.set_content("late", "text/plain");
            slowLeft = true;
        });
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        // listen_after_bind() blocks until stop() is called, so it needs its own thread. The port
        // was bound beforehand and is therefore known here.
        serverThread = std::thread([this] { server->listen_after_bind(); });
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!server->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(server->is_running()) << "the test server did not start";
        // A test that wants another trust setting has to change it after startServer(), or this
        // line would overwrite it.
        HttpClient::getInstance()->setSSLCAFile(caFile);
    }

    // Valid only after startServer(), which fills in `port`.
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

    // Sends a request answered to `receiver`; the test keeps no reference to the request.
    void send(HttpRequest::Type type, const std::string& address, const std::string& tag,
              const std::string& body = "") {
        // The object starts with one reference held by this function. It is given up right after
        // the client has been handed the request, so from then on the client's side alone keeps it
        // alive.
        auto* request = new HttpRequest();
        request->setRequestType(type);
        request->setUrl(address.c_str());
        request->setTag(tag.c_str());
        // The size is passed along with the pointer, so zero bytes in the body are counted and an
        // empty body goes in with size 0.
        request->setRequestData(body.data(), body.size());
        request->setResponseCallback(receiver, engine::handler(&Receiver::onReply));
        HttpClient::getInstance()->send(request);
        request->release();
    }

    // Until `count` replies have arrived: waits (with a deadline) for the worker's next finished
    // transfer, then runs the one frame that hands it out.
    void waitForReplies(size_t count) {
        // `count` is the total gathered in `replies`, not the number of new ones. After
        // waitForReplies(1), one more answer is awaited with waitForReplies(2).
        ASSERT_TRUE(runRepliesUntil([&] { return replies.size() >= count; }));
    }
    // Takes any condition, for tests that watch something other than `replies`. The condition is
    // checked first, so one that already holds runs no frame. Returns false when time runs out.
    bool runRepliesUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            // The remaining time is worked out anew in each round, so the 10 seconds bound the
            // whole loop and not each wait.
            std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
            if (left.count() <= 0 || !HttpClient::getInstance()->waitForReadyResponses(1, left.count())) return false;
            engine::testing::runFrames(1);
        }
        return true;
    }

    // Polls a flag set by a server thread, without running frames. The final value is returned, so
    // false means the deadline passed.
    bool waitFor(const std::atomic<bool>& flag) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!flag && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        return flag;
    }

    // Declared first and so destroyed last, after the members that may still use files in the
    // folder.
    testsupport::TempDir dir{"http-client"};
    std::shared_ptr<servers::TestCertificates> certificates;
    std::string caFile;
    std::unique_ptr<httplib::SSLServer> server;
    // Must be joined before the fixture is destroyed, since destroying a joinable std::thread ends
    // the process. TearDown does this once stop() has made the listen call return.
    std::thread serverThread;
    int port = 0;
    std::string plainLocation;  // where "/downgrade" sends the client
    Gate slowGate;
    std::atomic<bool> slowEntered{false};
    std::atomic<bool> slowLeft{false};

    std::vector<Reply> replies;
    int receiversDestroyed = 0;
    // Created with one reference that belongs to the fixture. It writes into the two members
    // above, so they have to stay valid for as long as it lives.
    Receiver* receiver = new Receiver(&replies, &receiversDestroyed);
};

TEST_F(HttpClientTest, ConstructionSetsTimeOutsAndMakesTheCookieFile) {
    HttpClient* client = HttpClient::getInstance();
    EXPECT_EQ(client->getTimeoutForConnect(), 30);
    EXPECT_EQ(client->getTimeoutForRead(), 60);
    EXPECT_EQ(client->getSSLCAFile(), "");
    EXPECT_TRUE(dir.exists("cookiejar.txt"));
    EXPECT_EQ(HttpClient::cookieFilePath(), dir.file("cookiejar.txt"));
}

TEST_F(HttpClientTest, GetAndPostSucceedWithTheBodySentAndReceived) {
    startServer();
    // A form body with a zero byte in it goes out with its exact size.
    const std::string body("name=a%26b&x=1\0tail", 19);
    send(HttpRequest::Type::Get, url("/hello"), "get");
    // The body is 14 characters, one zero byte and "tail", 19 bytes in all. The explicit length is
    // needed because a string built from the literal alone would end at the zero byte.
    send(HttpRequest::Type::Post, url("/echo"), "post", body);
    send(HttpRequest::Type::Post, url("/echo"), "empty post");
    waitForReplies(3);

    // Replies arrive in the order the requests were sent, so the index tells which request each
    // one answers.
    EXPECT_EQ(replies[0].tag, "get");
    EXPECT_TRUE(replies[0].succeed);
    EXPECT_EQ(replies[0].code, 200);
    EXPECT_EQ(replies[0].body, "hello");
    EXPECT_EQ(replies[0].error, "");
    EXPECT_TRUE(replies[1].succeed);
    EXPECT_EQ(replies[1].body, body);
    EXPECT_TRUE(replies[2].succeed);
    EXPECT_EQ(replies[2].body, "");
}

TEST_F(HttpClientTest, ConsecutiveTransfersReuseTheConnection) {
    startServer();
    // Both requests are queued back to back, well within the server's keep-alive time of one
    // second, so the first connection is still open for the second.
    send(HttpRequest::Type::Get, url("/port"), "first");
    send(HttpRequest::Type::Get, url("/port"), "second");
    waitForReplies(2);
    ASSERT_TRUE(replies[0].succeed);
    EXPECT_EQ(replies[1].body, replies[0].body);  // the same client port: one connection
}

TEST_F(HttpClientTest, SendsHeaderLinesTheProvidedUserAgentAndAsksForIdentityEncoding) {
    startServer();
    // Atomic because the provider may be called from a thread other than the test's.
    std::atomic<int> agentCalls{0};
    HttpClient::getInstance()->setUserAgentProvider([&agentCalls] {
        ++agentCalls;
        return std::string("BingoTest/1.0");
    });
    // A request from create() is not released by the test, unlike one made with `new`.
    auto* request = HttpRequest::create();
    request->setUrl(url("/headers").c_str());
    request->setHeaders({"X-Bingo: daub"});
    request->setResponseCallback(receiver, engine::handler(&Receiver::onReply));
    HttpClient::getInstance()->send(request);
    waitForReplies(1);
    EXPECT_EQ(replies[0].body, "daub|BingoTest/1.0|identity");
    // One request asks the provider once.
    EXPECT_EQ(agentCalls, 1);
}

TEST_F(HttpClientTest, OnlyStatus200SucceedsAndFailuresKeepBodyAndCode) {
    startServer();
    struct Case {
        HttpRequest::Type type;
        const char* path;
        bool succeed;
        int code;
        const char* body;
    } cases[] = {
        {HttpRequest::Type::Get, "/missing", false, 404, "no such page"},
        {HttpRequest::Type::Get, "/broken", false, 500, "{\"status\":7}"},
        {HttpRequest::Type::Get, "/moved", true, 200, "hello"},    // GET follows the redirect
        {HttpRequest::Type::Post, "/moved", false, 302, "moved"},  // POST does not
    };
    // All four are queued before waiting. The path doubles as the tag, and reply `i` belongs to
    // case `i` because the order is kept.
    for (const Case& c : cases) send(c.type, url(c.path), c.path);
    waitForReplies(4);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(replies[i].succeed, cases[i].succeed);
        EXPECT_EQ(replies[i].code, cases[i].code);
        EXPECT_EQ(replies[i].body, cases[i].body);
    }
}

TEST_F(HttpClientTest, RedirectsStayOnHttpsAndEndAfterFive) {
    // A plain HTTP server that would answer 200 at once, were the client to follow it there.
    RawServer plain("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nplain");
    plainLocation = "http://127.0.0.1:" + std::to_string(plain.port()) + "/hello";
    startServer();
    struct Case {
        const char* path;
        bool succeed;
    } cases[] = {
        {"/hops/5", true},   // five redirects are followed
        {"/hops/6", false},  // the sixth is not
        {"/hops/500", false},
        {"/downgrade", false},
    };
    // If the client refuses the downgrade, nobody ever connects to `plain`; its destructor then
    // ends the waiting accept().
    for (const Case& c : cases) send(HttpRequest::Type::Get, url(c.path), c.path);
    waitForReplies(4);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(replies[i].succeed, cases[i].succeed);
        if (cases[i].succeed) {
            EXPECT_EQ(replies[i].body, "arrived");
        } else {
            // What a refused redirect leaves in the body is left open here. It only must not be
            // the plain server's text, which would prove that the client went there.
            EXPECT_NE(replies[i].body, "plain");
        }
    }
    EXPECT_NE(replies[3].error, "") << "the refused downgrade says why";
}

TEST_F(HttpClientTest, PeerNotSignedByTheTrustedCaFails) {
    startServer();
    // Another authority's bundle, then the library's default store: neither knows the test CA.
    auto other = servers::TestCertificates::generate("Other CA");
    ASSERT_TRUE(other);
    std::string otherFile = dir.file("other.crt");
    ASSERT_TRUE(other->writeCaBundle(otherFile));
    HttpClient::getInstance()->setSSLCAFile(otherFile);
    send(HttpRequest::Type::Get, url("/hello"), "other ca");
    // The first answer is awaited before the CA file changes, so the first transfer cannot run
    // with the second setting.
    waitForReplies(1);
    HttpClient::getInstance()->setSSLCAFile("");
    send(HttpRequest::Type::Get, url("/hello"), "default store");
    waitForReplies(2);
    for (const Reply& reply : replies) {
        SCOPED_TRACE(reply.tag);
        EXPECT_FALSE(reply.succeed);
        // Code 0 means no HTTP status was received: the connection failed at the certificate
        // check, before any response.
        EXPECT_EQ(reply.code, 0);
        EXPECT_EQ(reply.body, "");
        EXPECT_NE(reply.error, "");
    }
}

TEST_F(HttpClientTest, CookiesTravelThroughTheJarFile) {
    // A jar from an earlier run is kept by construction and sent.
    dir.write("cookiejar.txt", "127.0.0.1\tFALSE\t/\tFALSE\t0\told\tkept\n");
    // The jar has to be written before this call, because this is where the client is built and
    // would otherwise make a new file. The line holds tab-separated fields ending in the cookie's
    // name and value, here "old" and "kept".
    HttpClient::getInstance();
    EXPECT_NE(dir.read("cookiejar.txt").find("kept"), std::string::npos);
    startServer();
    send(HttpRequest::Type::Get, url("/whoami"), "before");
    // The transfers run in order, so the cookie set by this one is already known when "after" is
    // sent.
    send(HttpRequest::Type::Get, url("/login"), "login");
    send(HttpRequest::Type::Get, url("/whoami"), "after");
    waitForReplies(3);
    EXPECT_EQ(replies[0].body, "old=kept");
    // Searched for separately, because the order of the two cookies in the header is not fixed.
    EXPECT_NE(replies[2].body.find("sid=first"), std::string::npos);
    EXPECT_NE(replies[2].body.find("old=kept"), std::string::npos);
    EXPECT_NE(dir.read("cookiejar.txt").find("sid\tfirst"), std::string::npos);
}

TEST_F(HttpClientTest, ClearCookiesDuringATransferIsNotUndoneByIt) {
    startServer();
    // Puts "sid=first" in the jar, so there is something to clear.
    send(HttpRequest::Type::Get, url("/login"), "login");
    waitForReplies(1);
    send(HttpRequest::Type::Get, url("/slow"), "slow");
    ASSERT_TRUE(waitFor(slowEntered));

    // The transfer has read the jar and is waiting for its answer; clearing does not wait for it.
    HttpClient::getInstance()->clearCookies();
    // Still false because the handler is waiting at the gate. Had clearCookies() waited for the
    // transfer, the gate would have timed out first and this flag would be true.
    EXPECT_FALSE(slowLeft);
    EXPECT_TRUE(dir.exists("cookiejar.txt"));
    // Clearing empties the file and does not remove it.
    EXPECT_EQ(dir.read("cookiejar.txt"), "");

    // The answer now brings "sid=late". The transfer itself must succeed, yet neither this cookie
    // nor the older one may come back.
    slowGate.open();
    waitForReplies(2);
    EXPECT_TRUE(replies[1].succeed);
    // Checks what the client really sends after the clear; the last line of the test checks the
    // file as well.
    send(HttpRequest::Type::Get, url("/whoami"), "whoami");
    waitForReplies(3);
    EXPECT_EQ(replies[2].body, "");
    EXPECT_EQ(dir.read("cookiejar.txt").find("sid"), std::string::npos);
}

TEST_F(HttpClientTest, ServerThatNeverAnswersFailsAtTheReadTimeOut) {
    RawServer silent("");
    // The default of 60 would outlast the 10-second deadline of waitForReplies().
    HttpClient::getInstance()->setTimeoutForRead(1);
    send(HttpRequest::Type::Get, "http://127.0.0.1:" + std::to_string(silent.port()) + "/", "silent");
    waitForReplies(1);
    EXPECT_FALSE(replies[0].succeed);
    EXPECT_EQ(replies[0].code, 0);
    EXPECT_NE(replies[0].error, "");
}

TEST_F(HttpClientTest, ServerThatClosesMidBodyFailsWithWhatArrived) {
    // 100 bytes are announced but only the 7 of "partial" are sent before the close.
    RawServer cut("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\npartial");
    send(HttpRequest::Type::Get, "http://127.0.0.1:" + std::to_string(cut.port()) + "/", "cut");
    waitForReplies(1);
    EXPECT_FALSE(replies[0].succeed);
    // The status line did arrive, so the code is 200 although the transfer failed. Success
    // therefore takes more than the status alone.
    EXPECT_EQ(replies[0].code, 200);
    EXPECT_EQ(replies[0].body, "partial");
    EXPECT_NE(replies[0].error, "");
}

// What the process holds in memory now.
size_t residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The first two numbers are the total and the resident size, both in pages. The first is
        // read only to get to the second.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Notes how much more the process held when the reply came (its body still in memory).
class ResidentReceiver : public engine::Object {
public:
    void onReply(HttpClient*, HttpResponse* response) {
        // Measured before anything else, so the copy of the body made below does not count as
        // growth.
        const size_t now = residentBytes();
        // The sizes are unsigned, so memory that shrank must be reported as 0 and not wrap to a
        // huge number.
        grownBy = now > before ? now - before : 0;
        succeed = response->isSucceed();
        code = response->getResponseCode();
        body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
    }
    size_t before = 0;
    size_t grownBy = 0;
    bool succeed = false;
    // Also serves as the sign that the reply has come: it stays 0 until onReply() stores a status.
    int code = 0;
    std::string body;
};

TEST_F(HttpClientTest, LargeBodiesInMemoryArriveWholeAndAnAnnouncedLengthIsNotMadeResident) {
    std::string big(12 << 20, '\0');
    // The added `i / 4096` makes neighbouring 4096-byte blocks differ, so a lost or repeated block
    // shows up. Byte 0 is 0, while byte 4096 is 1: 4096 * 31 is a multiple of 256, and the second
    // term adds 1.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 4096);
    const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: ";
    const size_t announced = 240u << 20;
    struct Case {
        const char* name;
        std::string reply;
        bool succeed;
        std::string body;
        size_t maxGrowth;  // 0: not checked
    } cases[] = {
        {"whole", head + std::to_string(big.size()) + "\r\n\r\n" + big, true, big, 0},
        {"cut after 5 of 12 MiB", head + std::to_string(big.size()) + "\r\n\r\n" + big.substr(0, 5 << 20), false,
         big.substr(0, 5 << 20), 0},
        // 240 MiB announced, 1 MiB sent, then a stall: the reserve is made, but not made resident.
        {"announced far beyond what comes", head + std::to_string(announced) + "\r\n\r\n" + big.substr(0, 1 << 20),
         false, big.substr(0, 1 << 20), 120u << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the case that checks memory holds its connection open, for half a second after its
        // 1 MiB. The other two close at once.
        RawServer raw(c.reply, c.maxGrowth ? 500ms : 0ms);
        auto* target = new ResidentReceiver();
        // Taken after the server has made its own copy of the reply, so that copy is not counted
        // as growth.
        target->before = residentBytes();
        auto* request = HttpRequest::create();
        request->setUrl(("http://127.0.0.1:" + std::to_string(raw.port()) + "/").c_str());
        request->setResponseCallback(target, engine::handler(&ResidentReceiver::onReply));
        HttpClient::getInstance()->send(request);
        // This receiver does not write to `replies`, so the loop watches its code instead.
        ASSERT_TRUE(runRepliesUntil([&] { return target->code != 0; }));
        EXPECT_EQ(target->succeed, c.succeed);
        EXPECT_EQ(target->code, 200);
        EXPECT_EQ(target->body.size(), c.body.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
        EXPECT_TRUE(target->body == c.body) << "the body differs";
        if (c.maxGrowth) {
            // The limit of 120 MiB is half the announced length: ample for the 1 MiB that came,
            // but exceeded if the whole reserve were resident.
            EXPECT_LT(target->grownBy, c.maxGrowth);
        }
        target->release();
    }
}

TEST_F(HttpClientTest, ReadyRepliesAreHandedOutOnePerFrameInSendOrder) {
    startServer();
    for (const char* tag : {"1", "2", "3"}) send(HttpRequest::Type::Get, url("/hello"), tag);
    // Waits without running a frame, so all three replies pile up in the queue before the first is
    // handed out.
    ASSERT_TRUE(HttpClient::getInstance()->waitForReadyResponses(3, 10));
    ASSERT_EQ(HttpClient::getInstance()->getReadyResponseCount(), 3u);

    for (size_t frame = 1; frame <= 3; ++frame) {
        engine::testing::runFrames(1);
        // Checked after every frame: a client that emptied its queue in one go would show 3
        // replies after the first.
        ASSERT_EQ(replies.size(), frame);
    }
    EXPECT_EQ(replies[0].tag, "1");
    EXPECT_EQ(replies[1].tag, "2");
    EXPECT_EQ(replies[2].tag, "3");
    EXPECT_EQ(replies[1].frame, replies[0].frame + 1);
    EXPECT_EQ(replies[2].frame, replies[1].frame + 1);
}

TEST_F(HttpClientTest, RequestAndTargetReleasedByTheirOwnerAreStillAnswered) {
    startServer();
    std::vector<Reply> own;
    int targetsDestroyed = 0, requestsDestroyed = 0;
    auto* target = new Receiver(&own, &targetsDestroyed);
    auto* request = new CountedRequest(&requestsDestroyed);
    request->setUrl(url("/hello").c_str());
    request->setTag("orphan");
    request->setResponseCallback(target, engine::handler(&Receiver::onReply));
    HttpClient::getInstance()->send(request);
    // The test gives up both objects before any frame has run, so only the client's hold on the
    // request, and the request's hold on its target, keep them alive.
    request->release();
    target->release();
    EXPECT_EQ(targetsDestroyed, 0);  // the request holds it

    // The legacy form, and a request nobody listens to, in the same queue.
    auto* legacy = HttpRequest::create();
    legacy->setUrl(url("/hello").c_str());
    legacy->setTag("legacy");
    legacy->setResponseCallback(receiver, engine::handler(&Receiver::onLegacyReply));
    HttpClient::getInstance()->send(legacy);
    // It has no callback, so its destruction is the only sign that the client has finished with
    // it.
    auto* unheard = new CountedRequest(&requestsDestroyed);
    unheard->setUrl(url("/hello").c_str());
    HttpClient::getInstance()->send(unheard);
    unheard->release();

    // Two requests are counted, the first and the last in the queue. As replies go out in order,
    // the legacy one between them has been answered by the time both are gone.
    ASSERT_TRUE(runRepliesUntil([&] { return requestsDestroyed == 2; }));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].tag, "orphan");
    EXPECT_TRUE(own[0].succeed);
    EXPECT_EQ(targetsDestroyed, 1);  // let go after its reply
    EXPECT_EQ(requestsDestroyed, 2);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].legacy);
    EXPECT_TRUE(replies[0].nodeWasNull);
    EXPECT_EQ(replies[0].tag, "legacy");
}

}  // namespace

namespace {

// Bodies streamed to a named file: the file is replaced only by a whole, successful body.
class HttpResponseFileTest : public HttpClientTest {
protected:
    // Like send(), but with a file for the body and no request type set, so it relies on the
    // default being GET.
    void sendToFile(const std::string& address, const std::string& tag, const std::string& file) {
        auto* request = new HttpRequest();
        request->setUrl(address.c_str());
        request->setTag(tag.c_str());
        request->setResponseFile(file);
        request->setResponseCallback(receiver, engine::handler(&Receiver::onReply));
        HttpClient::getInstance()->send(request);
        request->release();
    }
    // Temporary files the writer left in the folder.
    std::vector<std::string> leftovers() const {
        // Looks only at the top level of the folder, where the downloads of these tests go. An
        // empty list means no leftovers.
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir.path().c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name).find(".tmp-") != std::string::npos) names.push_back(e->d_name);
            ::closedir(d);
        }
        return names;
    }
    // The announced length is taken from the body itself, so the client sees a complete transfer.
    static std::string plainReply(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
               body;
    }
};

TEST_F(HttpResponseFileTest, ASuccessfulBodyReplacesTheFileAndStaysOutOfMemory) {
    startServer();
    // The file exists beforehand with other content, so the check below proves a replacement and
    // not just a creation.
    const std::string file = dir.write("download.bin", "old");
    sendToFile(url("/hello"), "small", file);
    // Another status keeps its body in memory and leaves its file alone.
    sendToFile(url("/missing"), "404", dir.file("never.bin"));
    waitForReplies(2);
    EXPECT_TRUE(replies[0].succeed);
    EXPECT_EQ(replies[0].body, "") << "the body went to the file";
    EXPECT_EQ(dir.read("download.bin"), "hello");
    EXPECT_FALSE(replies[1].succeed);
    EXPECT_EQ(replies[1].code, 404);
    EXPECT_EQ(replies[1].body, "no such page");
    EXPECT_FALSE(dir.exists("never.bin"));

    // A body of several receive buffers, byte for byte; and an empty one still makes its file.
    std::string big(3 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 4096);
    RawServer raw(plainReply(big));
    // Downloads into the same file again, so the 3 MiB body has to replace the "hello" from the
    // first part.
    sendToFile("http://127.0.0.1:" + std::to_string(raw.port()) + "/", "big", file);
    RawServer empty(plainReply(""));
    sendToFile("http://127.0.0.1:" + std::to_string(empty.port()) + "/", "empty", dir.file("empty.bin"));
    waitForReplies(4);
    EXPECT_TRUE(replies[2].succeed) << replies[2].error;
    EXPECT_TRUE(dir.read("download.bin") == big) << "the 3 MiB body differs";
    EXPECT_TRUE(replies[3].succeed) << replies[3].error;
    EXPECT_TRUE(dir.exists("empty.bin"));
    EXPECT_EQ(dir.read("empty.bin"), "");
    // Covers all four downloads at once, including the 404 that never wrote its file.
    EXPECT_EQ(leftovers(), std::vector<std::string>());
}

// Process-wide cap on the size of a written file, as a full disk would stop the writer.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Starting from the previous limits keeps the hard limit unchanged. Only the soft one is
        // lowered, which lets the destructor raise it again without special rights.
        rlimit cap = previous_;
        cap.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // Restored after the limit is lifted. In the other order, a write between the two steps
        // could raise the signal with its default action, which ends the process.
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(HttpResponseFileTest, AFailedDownloadLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* name;
        std::string reply;
        // A function and not a plain path, because two cases use the same file: each must set it
        // up just before its own download.
        std::function<std::string()> target;  // the file to download into, set up
        std::function<void()> check;          // what stands afterwards
        const char* error;                    // part of the error text; null: the library's
    };
    const std::string oneMiB(1 << 20, 'x');
    const Case cases[] = {
        {"server closes mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\npartial",
         [&] { return dir.write("pack.zip", "old"); }, [&] { EXPECT_EQ(dir.read("pack.zip"), "old"); }, nullptr},
        {"disk full", plainReply(oneMiB), [&] { return dir.write("pack.zip", "old"); },
         [&] { EXPECT_EQ(dir.read("pack.zip"), "old"); }, "cannot write the body"},
        {"rename refused", plainReply("new"),
         [&] {
             dir.write("folder/inside.txt", "kept");  // a folder that is not empty cannot be replaced by a file
             return dir.file("folder");
         },
         [&] { EXPECT_EQ(dir.read("folder/inside.txt"), "kept"); }, "cannot put the body in place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lets every case find its answer at index 0 and wait for a count of 1.
        replies.clear();
        const std::string target = c.target();
        RawServer raw(c.reply);
        {
            // The cap applies to the whole process, so it lasts only for this block: until the
            // reply is ready, and gone before the callback and the checks run.
            std::unique_ptr<FileSizeCap> cap;
            // 256 KiB is a quarter of the 1 MiB body, so writing starts normally and fails
            // partway.
            if (std::string(c.name) == "disk full") cap = std::make_unique<FileSizeCap>(256 * 1024);
            sendToFile("http://127.0.0.1:" + std::to_string(raw.port()) + "/", c.name, target);
            // Waits for the transfer to finish without running a frame; the reply is handed out by
            // waitForReplies() below, once the cap has been removed.
            ASSERT_TRUE(HttpClient::getInstance()->waitForReadyResponses(1, 10));
        }
        waitForReplies(1);
        EXPECT_FALSE(replies[0].succeed);
        EXPECT_EQ(replies[0].code, 200);
        // A body meant for a file is not handed over in memory when the download fails, not even
        // the part that arrived.
        EXPECT_EQ(replies[0].body, "");
        EXPECT_NE(replies[0].error, "");
        // The texts checked are those for a failed write and a failed rename. For the cut
        // connection it is enough that some error is given.
        if (c.error) {
            EXPECT_NE(replies[0].error.find(c.error), std::string::npos) << replies[0].error;
        }
        c.check();
        EXPECT_EQ(leftovers(), std::vector<std::string>());
    }
}

}  // namespace

// Round trip of a small request and its response through PhotonPeer and the wire server over TCP
// and over UDP on loopback, against a plain echo of the same bytes over the same kind of socket.
// `ratio` (ours over the latest bare time) is the cost of the SDK and the server on top of the
// socket round trip; bench/pairs.py prints min/median/max over interleaved runs.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "ExitGames/Photon.h"
#include "realtime/Framing.h"
#include "realtime/Messages.h"
#include "realtime/ValueCodec.h"
#include "realtime/WireServer.h"

using namespace ExitGames::Common;
using namespace ExitGames::Photon;

namespace {

// Shared by the SDK request and the hand-built frame, so both sides of the ratio carry the same
// parameters: a 32-bit integer, a byte and a string.
ParameterTable smallParameters() {
    ParameterTable p;
    p.put(7, TypedValue<int32_t>(12345));
    p.put(19, TypedValue<uint8_t>(1));
    p.put(255, L"L3-1");
    return p;
}

// Answers a request with its own operation code and parameters, which makes the response carry the
// same values as the request.
class Echo : public realtime::WireHandler {
public:
    void onRequest(realtime::ConnectionId id, const OperationRequest& request, bool, uint8_t) override {
        server->sendResponse(id, OperationResponse(request.opCode(), 0, L"", request.parameters()));
    }
    realtime::WireServer* server = nullptr;
};

class Counter : public PhotonListener {
public:
    void debugReturn(int, const JString&) override {}
    void onOperationResponse(const OperationResponse&) override { ++responses; }
    // Latches: once Connected has been seen, later status codes don't clear it.
    void onStatusChanged(int code) override { connected = connected || code == StatusCode::Connected; }
    void onEvent(const OperationEvent&) override {}
    void onPingResponse(const JString&, unsigned int) override {}
    int responses = 0;
    bool connected = false;
};

using Clock = std::chrono::steady_clock;

// One slot per protocol, written by the bare benchmark and read by its partner. A first lookup
// inserts 0, which the reader takes as "no bare time yet".
double& bareSeconds(uint8_t protocol) {
    static std::map<uint8_t, double> times;
    return times[protocol];
}

// Must be called right after the measuring loop, before any teardown, because it reads the clock
// itself.
double perIteration(Clock::time_point start, const benchmark::State& state) {
    return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
}

void peerRoundTrip(benchmark::State& state, uint8_t protocol) {
    PhotonPeer::setTransportFactory({});
    Echo echo;
    realtime::WireServer server(realtime::WireServerConfig(), echo);
    // The server needs its handler at construction and the handler needs the server to reply, so
    // the pointer is filled in afterwards, before start() lets requests in.
    echo.server = &server;
    if (!server.open() || !server.start()) {
        state.SkipWithError("server did not start");
        return;
    }
    Counter counter;
    PhotonPeer peer(counter, protocol);
    peer.connect(server.address().c_str(), L"bench");
    // The connection advances only inside service(), so it is called repeatedly until the listener
    // reports Connected, up to a million times.
    for (int i = 0; i < 1000000 && !counter.connected; ++i) peer.service();
    if (!counter.connected) {
        state.SkipWithError("no connection");
        return;
    }
    const OperationRequest request(1, smallParameters());
    const auto start = Clock::now();
    for (auto _ : state) {
        // One request is in flight at a time: the count is noted before sending, and the iteration
        // ends when the listener has raised it.
        const int before = counter.responses;
        peer.opCustom(request, true);
        peer.service();  // sends it
        while (counter.responses == before) {
            peer.waitForIncoming(5);  // on the socket, as the bare client blocks in recv()
            peer.service();
        }
    }
    if (bareSeconds(protocol) > 0) state.counters["ratio"] = perIteration(start, state) / bareSeconds(protocol);
    peer.disconnect();
    // The disconnect is followed by one more service() call, since that is where the peer does its
    // sending, and the server is stopped only after it.
    peer.service();
    server.stop();
}

// The same request frame and the same response frame size, echoed by a bare blocking server.
realtime::Bytes requestFrame() {
    realtime::Bytes message;
    realtime::writeRequestHeader(message, 1, 0, 0);
    // The writer appends to the message that already holds the header, so the header must be
    // written first. The finished message is then wrapped as a frame.
    realtime::ByteWriter w(message);
    realtime::encodeParameters(w, smallParameters());
    realtime::Bytes frame;
    realtime::appendFrame(frame, message);
    return frame;
}

void BM_RoundTripTcp_Bare(benchmark::State& state) {
    const realtime::Bytes frame = requestFrame();
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    // The address was bound with port 0, so the kernel picked a free one. getsockname writes it
    // back into a, which the client then connects to. The listener is already listening by then,
    // so connecting doesn't depend on the thread having reached accept().
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::thread server([listener] {
        int fd = ::accept(listener, nullptr, nullptr);
        int one = 1;
        // Turns off Nagle's algorithm, here and on the client's socket, so small writes aren't
        // held back waiting for acknowledgements.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            // send() may take only part of the data, so the rest is sent from where it stopped.
            ssize_t sent = 0;
            while (sent < n) sent += ::send(fd, buffer + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
        }
        ::close(fd);
    });
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    char buffer[4096];
    const auto start = Clock::now();
    for (auto _ : state) {
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        // TCP keeps no message boundaries, so the echo may arrive in pieces; bytes are added up
        // until a whole frame's worth is back.
        std::size_t got = 0;
        while (got < frame.size()) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
    }
    bareSeconds(ConnectionProtocol::Tcp) = perIteration(start, state);
    ::close(fd);
    // The client's socket has to be closed before this: the close makes the server's recv() return
    // 0 and ends its loop. Joining first would wait forever.
    server.join();
    ::close(listener);
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}

// The same request bytes in one datagram, echoed by a bare blocking UDP server.
void BM_RoundTripUdp_Bare(benchmark::State& state) {
    const realtime::Bytes frame = requestFrame();
    int serverFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(serverFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(serverFd, reinterpret_cast<sockaddr*>(&a), &len);
    std::thread server([serverFd] {
        char buffer[4096];
        for (;;) {
            sockaddr_in from{};
            // recvfrom() overwrites the length with the sender's address size, so it is set anew
            // for each datagram. The address it fills in is where the echo goes.
            socklen_t fromLen = sizeof from;
            ssize_t n = ::recvfrom(serverFd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n <= 0) break;
            ::sendto(serverFd, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
        }
    });
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    char buffer[4096];
    const auto start = Clock::now();
    for (auto _ : state) {
        ::send(fd, frame.data(), frame.size(), 0);
        // A datagram arrives whole or not at all, so one recv() takes the entire echo, without the
        // adding up that TCP needs.
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
    }
    bareSeconds(ConnectionProtocol::Udp) = perIteration(start, state);
    ::send(fd, "", 0, 0);  // an empty datagram ends the echo
    // UDP has no end of stream, so closing the client's socket wouldn't wake the server; the empty
    // datagram makes recvfrom() return 0, and the thread can be joined.
    server.join();
    ::close(fd);
    ::close(serverFd);
}

void BM_RoundTripTcp_Ours(benchmark::State& state) { peerRoundTrip(state, ConnectionProtocol::Tcp); }
void BM_RoundTripUdp_Ours(benchmark::State& state) { peerRoundTrip(state, ConnectionProtocol::Udp); }

// Real time is used because much of a round trip is spent blocked or on the server's thread, which
// this thread's CPU time leaves out. Each bare run is registered before its partner, so the ratio
// has a value to divide by.
BENCHMARK(BM_RoundTripTcp_Bare)->UseRealTime();
BENCHMARK(BM_RoundTripTcp_Ours)->UseRealTime();
BENCHMARK(BM_RoundTripUdp_Bare)->UseRealTime();
BENCHMARK(BM_RoundTripUdp_Ours)->UseRealTime();

}  // namespace

// Round trip of a small request and its response through PhotonPeer and the wire server over TCP
// on loopback, against a plain TCP echo of the same bytes. The ratio of the two times is the
// cost of the SDK and the server on top of the socket round trip.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "ExitGames/Photon.h"
#include "realtime/Framing.h"
#include "realtime/Messages.h"
#include "realtime/ValueCodec.h"
#include "realtime/WireServer.h"

using namespace ExitGames::Common;
using namespace ExitGames::Photon;

namespace {

ParameterTable smallParameters() {
    ParameterTable p;
    p.put(7, TypedValue<int32_t>(12345));
    p.put(19, TypedValue<uint8_t>(1));
    p.put(255, L"L3-1");
    return p;
}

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
    void onStatusChanged(int code) override { connected = connected || code == StatusCode::Connected; }
    void onEvent(const OperationEvent&) override {}
    void onPingResponse(const JString&, unsigned int) override {}
    int responses = 0;
    bool connected = false;
};

void BM_PeerRoundTripTcp(benchmark::State& state) {
    PhotonPeer::setTransportFactory({});
    Echo echo;
    realtime::WireServer server(realtime::WireServerConfig(), echo);
    echo.server = &server;
    if (!server.open() || !server.start()) {
        state.SkipWithError("server did not start");
        return;
    }
    Counter counter;
    PhotonPeer peer(counter, ConnectionProtocol::Tcp);
    peer.connect(server.address().c_str(), L"bench");
    for (int i = 0; i < 1000000 && !counter.connected; ++i) peer.service();
    if (!counter.connected) {
        state.SkipWithError("no connection");
        return;
    }
    const OperationRequest request(1, smallParameters());
    for (auto _ : state) {
        const int before = counter.responses;
        peer.opCustom(request, true);
        while (counter.responses == before) peer.service();
    }
    peer.disconnect();
    peer.service();
    server.stop();
}
BENCHMARK(BM_PeerRoundTripTcp)->UseRealTime();

// The same request frame and the same response frame size, echoed by a bare blocking server.
void BM_PlainTcpEcho(benchmark::State& state) {
    realtime::Bytes message;
    realtime::writeRequestHeader(message, 1, 0, 0);
    realtime::ByteWriter w(message);
    realtime::encodeParameters(w, smallParameters());
    realtime::Bytes frame;
    realtime::appendFrame(frame, message);

    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::thread server([listener] {
        int fd = ::accept(listener, nullptr, nullptr);
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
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
    for (auto _ : state) {
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        std::size_t got = 0;
        while (got < frame.size()) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    server.join();
    ::close(listener);
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}
BENCHMARK(BM_PlainTcpEcho)->UseRealTime();

}  // namespace

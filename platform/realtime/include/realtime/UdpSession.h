#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "realtime/Bytes.h"
#include "realtime/Framing.h"
#include "realtime/RoundTrip.h"

namespace realtime {

// How long the connection's two ends hold an acknowledgement for an outgoing command to carry
// it (one datagram instead of two); an acknowledgement with nothing to ride on leaves after it.
constexpr int kAckDelayMs = 5;

struct UdpSessionConfig {
    int sentCountAllowance = 7;                      // resends of one command before the session gives up
    int quickResendAttempts = 0;                     // resends that wait the plain resend time, without backoff
    std::size_t maxInFlight = 128;                   // reliable commands sent and not yet acknowledged
    uint32_t reorderWindow = 1024;                   // sequences ahead of the next expected that are buffered
    std::size_t maxBufferedBytes = 8 * 1024 * 1024;  // out-of-order and fragment bytes held
    bool crc = false;
    // 0: acknowledgements leave with the next flush. Otherwise a flush with no command to send
    // holds acknowledgements younger than this (acksOnly flushes never hold them).
    int ackDelayMs = 0;
    // A message that is delivered as it arrived (not reassembled from fragments) is handed as a
    // view of the received datagram instead of a copy (DeliveredMessage::view): for a caller
    // that handles what receive() delivers before the datagram's bytes are reused.
    bool deliverViews = false;
    // Once the session has a peer id (setPeerId), a datagram that carries another one is
    // discarded: the client's rule for the server's datagrams (the server tells its peers apart
    // by their addresses and checks their ids itself).
    bool onlyOwnPeerId = false;
};

struct DeliveredMessage {
    uint8_t channel = 0;
    bool reliable = false;
    CommandType type = CommandType::Reliable;
    Bytes message;
    // With UdpSessionConfig::deliverViews, a message not reassembled: its bytes in the received
    // datagram (`message` stays empty). data()/size() give the message either way.
    const uint8_t* view = nullptr;
    std::size_t viewSize = 0;

    const uint8_t* data() const { return view ? view : message.data(); }
    std::size_t size() const { return view ? viewSize : message.size(); }
};

// The reliability of one UDP connection, without a socket: sequence numbers per channel,
// acknowledgements batched per flush, resends with backoff, in-order delivery with duplicates
// dropped, fragments reassembled. Used by both ends. Times are monotonic milliseconds.
class UdpSession {
public:
    enum class ReceiveResult { Ok, Discarded, CrcMismatch, ProtocolError };

    explicit UdpSession(const UdpSessionConfig& config = UdpSessionConfig());

    UdpSessionConfig& config() { return config_; }
    void setPeerId(uint16_t peerId) { peerId_ = peerId; }
    uint16_t peerId() const { return peerId_; }

    // False when the message is over kMaxMessageSize. Messages over kFragmentThreshold travel as
    // fragments; unreliable ones that large are sent reliably.
    bool sendReliable(uint8_t channel, const Bytes& message, CommandType type = CommandType::Reliable);
    bool sendUnreliable(uint8_t channel, const Bytes& message, CommandType type = CommandType::Unreliable);
    // The same, taking the message over.
    bool sendReliable(uint8_t channel, Bytes&& message, CommandType type = CommandType::Reliable);
    bool sendUnreliable(uint8_t channel, Bytes&& message, CommandType type = CommandType::Unreliable);

    // The datagrams due now: acknowledgements, then (unless acksOnly) resends, new reliable and
    // unreliable commands. Acknowledgements ride with the commands; with an ack delay and no
    // command due they wait until the oldest is ackDelayMs old.
    void flush(int64_t nowMs, std::vector<Bytes>& datagrams, bool acksOnly = false);
    // Takes back datagrams that were sent (and empties the list): the next flushes build in
    // their room instead of allocating (a few are kept).
    void recycle(std::vector<Bytes>& sent);
    // When held acknowledgements must leave (monotonic ms); -1 when none are held.
    int64_t ackDueMs() const { return acks_.empty() ? -1 : oldestAckMs_ + config_.ackDelayMs; }
    // Parses one datagram and appends what it completes, in delivery order. Discarded and
    // CrcMismatch leave the session as it was; ProtocolError means the peer broke the protocol.
    ReceiveResult receive(const uint8_t* data, std::size_t size, int64_t nowMs, std::vector<DeliveredMessage>& out);
    ReceiveResult receive(const Datagram& datagram, int64_t nowMs, std::vector<DeliveredMessage>& out);

    // A reliable command went unacknowledged after all its resends.
    bool resendsExhausted() const { return exhausted_; }
    // True once for each command that has used half of its resends.
    bool takeResendWarning();

    int roundTripTime() const { return rtt_.rtt; }
    int roundTripTimeVariance() const { return rtt_.variance; }
    int resentCommands() const { return resent_; }
    int reliableCommandsReceived() const { return reliableReceived_; }
    std::size_t queuedReliable() const { return pending_.size() + inFlight_.size(); }
    std::size_t queuedUnreliable() const { return unreliable_.size(); }
    std::size_t queuedAcks() const { return acks_.size(); }
    std::size_t queuedBytes() const { return queuedBytes_; }
    bool idle() const { return pending_.empty() && inFlight_.empty() && unreliable_.empty() && acks_.empty(); }
    // The resend time before backoff: max(50, min(1000, rtt + 4 * variance)).
    int resendBaseMs() const;

private:
    struct OutCommand {
        uint64_t key = 0;  // key(channel, sequence), the order of inFlight_
        CommandType type = CommandType::Reliable;
        uint8_t channel = 0;
        uint32_t sequence = 0;
        Bytes payload;
        int transmissions = 0;
        int64_t nextResendMs = 0;
        bool warned = false;
    };
    struct PendingAck {
        uint8_t channel;
        uint32_t sequence;
        uint32_t sentTime;
    };
    struct Assembly {
        bool active = false;
        uint32_t start = 0;
        uint32_t count = 0;
        uint32_t total = 0;
        uint32_t next = 0;
        Bytes data;
    };
    struct InChannel {
        uint32_t nextExpected = 1;
        uint32_t lastUnreliable = 0;
        std::map<uint32_t, std::pair<CommandType, Bytes>> buffered;
        Assembly assembly;
    };

    bool sendFragments(uint8_t channel, const Bytes& message);
    void queueCommand(std::deque<OutCommand>& queue, CommandType type, uint8_t channel, uint32_t sequence,
                      Bytes&& payload);
    int64_t resendDelay(int transmissions) const;
    // Whether a flush at nowMs (not acksOnly) sends at least one command.
    bool commandsDue(int64_t nowMs) const;
    void queueAck(uint8_t channel, uint32_t sequence, uint32_t sentTime, int64_t nowMs);
    bool deliver(InChannel& channel, uint8_t number, CommandType type, Bytes&& payload, uint32_t sequence,
                 std::vector<DeliveredMessage>& out);
    static uint64_t key(uint8_t channel, uint32_t sequence) { return (uint64_t(channel) << 32) | sequence; }
    // The first of inFlight_ whose key is not below k.
    std::vector<OutCommand>::iterator inFlightAt(uint64_t k);

    UdpSessionConfig config_;
    uint16_t peerId_ = 0;
    std::array<uint32_t, 256> nextReliable_;
    std::array<uint32_t, 256> nextUnreliable_;
    std::deque<OutCommand> pending_;
    // Sent and not yet acknowledged, ordered by key (channel, then sequence): at most maxInFlight
    // commands, most often one or two, so a sorted vector is found in and appended to without a
    // node per command; new commands of a channel come last.
    std::vector<OutCommand> inFlight_;
    std::deque<OutCommand> unreliable_;
    std::vector<PendingAck> acks_;
    int64_t oldestAckMs_ = 0;  // when the oldest of acks_ was queued
    std::map<uint8_t, InChannel> in_;
    Datagram parsed_;           // the datagram receive() is parsing (its command list is reused)
    std::vector<Bytes> spare_;  // room of sent datagrams, for the next flush (see recycle)
    std::size_t queuedBytes_ = 0;
    std::size_t bufferedBytes_ = 0;
    RoundTripEstimator rtt_;
    int resent_ = 0;
    int reliableReceived_ = 0;
    bool exhausted_ = false;
    int warnings_ = 0;
};

}  // namespace realtime

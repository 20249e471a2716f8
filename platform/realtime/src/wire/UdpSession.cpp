/*
 * Runs reliable and unreliable channels over datagrams without touching a socket or a clock:
 * callers pass in bytes and the time. Send calls queue commands, and flush() packs them into
 * datagrams, keeping reliable ones in inFlight_ until receive() finds their ack. Incoming reliable
 * commands are put in order per channel, and deliver() joins fragments into whole messages. Acks
 * and resends leave only through flush(), so it has to be called regularly, even with nothing new
 * to send.
 */
#include "realtime/UdpSession.h"

#include <algorithm>
#include <cstdlib>

namespace realtime {

namespace {
constexpr int kInitialRtt = 100;
constexpr int kInitialVariance = 25;
constexpr int kMinResendMs = 50;
constexpr int kMaxResendMs = 1000;
}  // namespace

UdpSession::UdpSession(const UdpSessionConfig& config) : config_(config), rtt_(kInitialRtt, kInitialVariance) {
    // Numbering starts at 1, because receive() discards a datagram with sequence 0 on anything but
    // an ack.
    nextReliable_.fill(1);
    nextUnreliable_.fill(1);
}

// The smoothed round trip plus four times its variance, kept between 50 and 1000 ms. The initial
// estimate gives 100 + 4 * 25 = 200 ms.
int UdpSession::resendBaseMs() const {
    return std::max(kMinResendMs, std::min(kMaxResendMs, rtt_.rtt + 4 * rtt_.variance));
}

// The first quickResendAttempts resends keep the base delay, and later ones double it up to
// kMaxResendMs. With a base of 200 and 2 quick attempts, transmissions 1 to 3 wait 200 ms, the
// fourth 400, the fifth 800 and the sixth 1000. Limiting the doubling to 10 keeps the shift small.
int64_t UdpSession::resendDelay(int transmissions) const {
    const int64_t base = resendBaseMs();
    const int resends = transmissions - 1;
    const int doubling = std::min(10, std::max(0, resends - config_.quickResendAttempts));
    return std::max<int64_t>(base, std::min<int64_t>(base << doubling, kMaxResendMs));
}

// Hands out one pending warning per call, so callers repeat it until it returns false.
bool UdpSession::takeResendWarning() {
    if (warnings_ == 0) return false;
    --warnings_;
    return true;
}

// Copies only a message that fits one command; a larger one is cut up straight from the caller's
// buffer. The type is not kept for a fragmented message, which arrives as Reliable.
bool UdpSession::sendReliable(uint8_t channel, const Bytes& message, CommandType type) {
    if (message.size() > kMaxMessageSize) return false;
    if (message.size() <= kFragmentThreshold) return sendReliable(channel, Bytes(message), type);
    return sendFragments(channel, message);
}

bool UdpSession::sendReliable(uint8_t channel, Bytes&& message, CommandType type) {
    if (message.size() > kMaxMessageSize) return false;
    if (message.size() > kFragmentThreshold) return sendFragments(channel, message);
    queueCommand(pending_, type, channel, nextReliable_[channel]++, std::move(message));
    return true;
}

// queuedBytes_ counts a payload from here until its ack if it is reliable, or until flush() if it
// is not.
void UdpSession::queueCommand(std::deque<OutCommand>& queue, CommandType type, uint8_t channel, uint32_t sequence,
                              Bytes&& payload) {
    OutCommand c;
    c.type = type;
    c.channel = channel;
    c.sequence = sequence;
    c.payload = std::move(payload);
    queuedBytes_ += c.payload.size();
    queue.push_back(std::move(c));
}

// Cuts a message into pieces of kFragmentThreshold bytes, rounding the count up: twice the
// threshold plus one byte makes 3 fragments, the last holding 1 byte. The pieces take consecutive
// reliable sequences, and deliver() relies on a sequence being the start plus the fragment number.
bool UdpSession::sendFragments(uint8_t channel, const Bytes& message) {
    const uint32_t total = static_cast<uint32_t>(message.size());
    const uint32_t count = static_cast<uint32_t>((message.size() + kFragmentThreshold - 1) / kFragmentThreshold);
    const uint32_t start = nextReliable_[channel];
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = i * static_cast<uint32_t>(kFragmentThreshold);
        const uint32_t size = std::min<uint32_t>(static_cast<uint32_t>(kFragmentThreshold), total - offset);
        OutCommand c;
        c.type = CommandType::Fragment;
        c.channel = channel;
        c.sequence = nextReliable_[channel]++;
        ByteWriter w(c.payload);
        w.u32(start);
        w.u32(count);
        w.u32(i);
        w.u32(total);
        w.u32(offset);
        w.bytes(message.data() + offset, size);
        queuedBytes_ += c.payload.size();
        pending_.push_back(std::move(c));
    }
    return true;
}

bool UdpSession::sendUnreliable(uint8_t channel, const Bytes& message, CommandType type) {
    // Only the reliable path can split a message, so an oversized one goes that way and loses its
    // type.
    if (message.size() > kFragmentThreshold) return sendReliable(channel, message);
    return sendUnreliable(channel, Bytes(message), type);
}

bool UdpSession::sendUnreliable(uint8_t channel, Bytes&& message, CommandType type) {
    if (message.size() > kFragmentThreshold) return sendReliable(channel, message);
    queueCommand(unreliable_, type, channel, nextUnreliable_[channel]++, std::move(message));
    return true;
}

// A binary search, so inFlight_ must stay sorted by key. The result may be the end or the next
// larger key, and callers have to compare.
std::vector<UdpSession::OutCommand>::iterator UdpSession::inFlightAt(uint64_t k) {
    return std::lower_bound(inFlight_.begin(), inFlight_.end(), k,
                            [](const OutCommand& c, uint64_t wanted) { return c.key < wanted; });
}

// Tells whether flush() would have a command to send now. In-flight commands that have used up
// their resends do not count.
bool UdpSession::commandsDue(int64_t nowMs) const {
    if (!unreliable_.empty() || (!pending_.empty() && inFlight_.size() < config_.maxInFlight)) return true;
    for (const OutCommand& c : inFlight_) {
        if (c.nextResendMs <= nowMs && c.transmissions - 1 < config_.sentCountAllowance) return true;
    }
    return false;
}

void UdpSession::queueAck(uint8_t channel, uint32_t sequence, uint32_t sentTime, int64_t nowMs) {
    // Set only for the first waiting ack, so later ones cannot extend the delay.
    if (acks_.empty()) oldestAckMs_ = nowMs;
    acks_.push_back({channel, sequence, sentTime});
}

// Appends datagrams holding acks, then due resends, then new reliable commands, then unreliable
// ones. With acksOnly the acks go out at once and the commands stay queued.
void UdpSession::flush(int64_t nowMs, std::vector<Bytes>& datagrams, bool acksOnly) {
    // Fresh acknowledgements wait a little for a command to carry them.
    const bool holdAcks = config_.ackDelayMs > 0 && !acksOnly && !acks_.empty() &&
                          nowMs - oldestAckMs_ < config_.ackDelayMs && !commandsDue(nowMs);
    if (holdAcks) return;
    DatagramBuilder builder(peerId_, static_cast<uint32_t>(nowMs), config_.crc);
    auto finish = [&] {
        datagrams.emplace_back();
        // Reuses the memory of a recycled datagram, as finish() assigns into the buffer it is
        // given.
        if (!spare_.empty()) {
            datagrams.back().swap(spare_.back());
            spare_.pop_back();
        }
        builder.finish(datagrams.back());
    };
    auto emitBytes = [&](CommandType type, uint8_t channel, uint32_t sequence, const uint8_t* data, std::size_t size) {
        // A full datagram is closed and the command goes into the next. The second result is not
        // examined, so a queued payload has to fit a datagram of its own.
        if (!builder.add(type, channel, sequence, data, size)) {
            finish();
            builder.add(type, channel, sequence, data, size);
        }
    };
    auto emit = [&](CommandType type, uint8_t channel, uint32_t sequence, const Bytes& payload) {
        emitBytes(type, channel, sequence, payload.data(), payload.size());
    };

    for (const auto& ack : acks_) {
        // The big-endian layout that parseAck() reads: the sequence, then the sender's time echoed
        // back for its round-trip measurement. The shifts run from 24 down to 0.
        uint8_t payload[8];
        for (int i = 0; i < 4; ++i) {
            payload[i] = static_cast<uint8_t>(ack.sequence >> (24 - 8 * i));
            payload[4 + i] = static_cast<uint8_t>(ack.sentTime >> (24 - 8 * i));
        }
        emitBytes(CommandType::Ack, ack.channel, 0, payload, sizeof payload);
    }
    acks_.clear();

    if (!acksOnly) {
        for (OutCommand& c : inFlight_) {
            if (c.nextResendMs > nowMs) continue;
            // With an allowance of 6, a command is sent at most 7 times. When it next falls due
            // the session is marked exhausted, and the command stays in flight.
            if (c.transmissions - 1 >= config_.sentCountAllowance) {
                exhausted_ = true;
                continue;
            }
            emit(c.type, c.channel, c.sequence, c.payload);
            ++c.transmissions;
            ++resent_;
            c.nextResendMs = nowMs + resendDelay(c.transmissions);
            // Warns once per command, when its resends reach half the allowance: the third resend
            // for an allowance of 5 or 6.
            if (!c.warned && 2 * (c.transmissions - 1) >= config_.sentCountAllowance) {
                c.warned = true;
                ++warnings_;
            }
        }
        // maxInFlight limits how many commands await an ack, and the rest keep their order in
        // pending_.
        while (!pending_.empty() && inFlight_.size() < config_.maxInFlight) {
            OutCommand c = std::move(pending_.front());
            pending_.pop_front();
            emit(c.type, c.channel, c.sequence, c.payload);
            c.transmissions = 1;
            c.nextResendMs = nowMs + resendDelay(1);
            c.key = key(c.channel, c.sequence);
            // Appending is enough when the key is the largest so far. Otherwise the command is
            // inserted at its place, since inFlightAt() needs the order and channels can be
            // interleaved.
            if (inFlight_.empty() || inFlight_.back().key < c.key) {
                inFlight_.push_back(std::move(c));
            } else {
                auto at = inFlightAt(c.key);
                if (at == inFlight_.end() || at->key != c.key) inFlight_.insert(at, std::move(c));
            }
        }
        for (const auto& c : unreliable_) {
            emit(c.type, c.channel, c.sequence, c.payload);
            // Unreliable commands are sent once and forgotten, so their bytes leave the count
            // here.
            queuedBytes_ -= c.payload.size();
        }
        unreliable_.clear();
    }
    // A datagram without commands would be rejected by the receiver, so none is made.
    if (!builder.empty()) finish();
}

// Takes back datagrams the caller has finished sending and keeps up to four for later flushes.
// clear() empties them but leaves their capacity, which is the point of keeping them.
void UdpSession::recycle(std::vector<Bytes>& sent) {
    constexpr std::size_t kSpareDatagrams = 4;
    for (Bytes& d : sent) {
        if (spare_.size() >= kSpareDatagrams) break;
        if (d.capacity() == 0) continue;
        d.clear();
        spare_.push_back(std::move(d));
    }
    sent.clear();
}

// Parses into parsed_, which is reused so that its command list keeps its memory. With
// deliverViews set, some delivered messages point into data and are valid only as long as it is.
UdpSession::ReceiveResult UdpSession::receive(const uint8_t* data, std::size_t size, int64_t nowMs,
                                              std::vector<DeliveredMessage>& out) {
    switch (parseDatagram(data, size, parsed_)) {
        case DatagramResult::Malformed:
            return ReceiveResult::Discarded;
        case DatagramResult::CrcMismatch:
            return ReceiveResult::CrcMismatch;
        case DatagramResult::Ok:
            break;
    }
    return receive(parsed_, nowMs, out);
}

// Discarded means nothing was changed. ProtocolError can come after earlier commands of the same
// datagram have taken effect and put messages in out.
UdpSession::ReceiveResult UdpSession::receive(const Datagram& datagram, int64_t nowMs,
                                              std::vector<DeliveredMessage>& out) {
    // While peerId_ is 0, a datagram with any peer id is accepted.
    if (config_.onlyOwnPeerId && peerId_ != 0 && datagram.peerId != peerId_) return ReceiveResult::Discarded;
    // Check every command before acting on any, so a bad datagram changes nothing.
    for (const auto& c : datagram.commands) {
        if (c.type == CommandType::Ack) {
            AckPayload ack;
            if (!parseAck(c, ack)) return ReceiveResult::Discarded;
        } else if (c.type == CommandType::Fragment) {
            FragmentHeader h;
            const uint8_t* d;
            std::size_t n;
            if (!parseFragment(c, h, d, n)) return ReceiveResult::Discarded;
        }
        if (c.type != CommandType::Ack && c.sequence == 0) return ReceiveResult::Discarded;
    }

    for (const auto& c : datagram.commands) {
        if (c.type == CommandType::Ack) {
            AckPayload ack;
            parseAck(c, ack);
            const uint64_t acked = key(c.channel, ack.sequence);
            auto it = inFlightAt(acked);
            // A repeated ack finds no command in flight, so it neither changes the byte count nor
            // gives a round-trip sample.
            if (it != inFlight_.end() && it->key == acked) {
                queuedBytes_ -= it->payload.size();
                inFlight_.erase(it);
                // Unsigned subtraction stays right when the 32-bit clock wraps: a time of 5 minus
                // a sent time of 4294967290 gives 11 ms.
                rtt_.sample(static_cast<int>(static_cast<uint32_t>(nowMs) - ack.sentTime));
            }
            continue;
        }
        InChannel& channel = in_[c.channel];
        if (!isReliableCommand(c.type)) {
            if (c.sequence <= channel.lastUnreliable) continue;  // older than what was delivered
            // Gaps are accepted: after 3, sequence 5 is delivered at once, and a 4 that arrives
            // later is dropped.
            channel.lastUnreliable = c.sequence;
            DeliveredMessage m;
            m.channel = c.channel;
            m.reliable = false;
            m.type = c.type;
            if (config_.deliverViews) {
                // Points into the input instead of copying, so the message must be used before
                // that buffer changes.
                m.view = c.payload;
                m.viewSize = c.payloadSize;
            } else {
                m.message.assign(c.payload, c.payload + c.payloadSize);
            }
            out.push_back(std::move(m));
            continue;
        }
        if (c.sequence < channel.nextExpected || channel.buffered.count(c.sequence)) {
            queueAck(c.channel, c.sequence, datagram.sentTime, nowMs);  // the first ack may have been lost
            continue;
        }
        // The subtraction cannot go below zero, since smaller sequences were handled above.
        // Expecting 10 with a window of 4, sequences 10 to 13 are taken, while 14 gets no ack and
        // depends on a resend.
        if (c.sequence - channel.nextExpected >= config_.reorderWindow) continue;  // too far ahead: not acked
        if (bufferedBytes_ + c.payloadSize > config_.maxBufferedBytes) return ReceiveResult::ProtocolError;
        queueAck(c.channel, c.sequence, datagram.sentTime, nowMs);
        ++reliableReceived_;
        if (c.sequence == channel.nextExpected && channel.buffered.empty()) {
            // The next one in order with nothing held back: delivered without a stop in the buffer.
            const uint32_t sequence = channel.nextExpected++;
            // Fragments cannot be handed out as views, because a whole message is joined from
            // several of them.
            if (config_.deliverViews && c.type != CommandType::Fragment) {
                if (channel.assembly.active) return ReceiveResult::ProtocolError;  // a fragmented message cut short
                DeliveredMessage m;
                m.channel = c.channel;
                m.reliable = true;
                m.type = c.type;
                m.view = c.payload;
                m.viewSize = c.payloadSize;
                out.push_back(std::move(m));
                continue;
            }
            if (!deliver(channel, c.channel, c.type, Bytes(c.payload, c.payload + c.payloadSize), sequence, out))
                return ReceiveResult::ProtocolError;
            continue;
        }
        // Out-of-order payloads are copied, since the input need not outlive this call.
        bufferedBytes_ += c.payloadSize;
        channel.buffered.emplace(c.sequence, std::make_pair(c.type, Bytes(c.payload, c.payload + c.payloadSize)));
        // Delivers the unbroken run that starts at nextExpected and stops at the first gap. With 6
        // and 7 buffered, the arrival of 5 releases 5, 6 and 7.
        while (true) {
            auto next = channel.buffered.find(channel.nextExpected);
            if (next == channel.buffered.end()) break;
            CommandType type = next->second.first;
            Bytes payload = std::move(next->second.second);
            channel.buffered.erase(next);
            // Taken off before deliver(), whose own limit adds the assembled bytes to
            // bufferedBytes_ and would otherwise count this payload twice.
            bufferedBytes_ -= payload.size();
            const uint32_t sequence = channel.nextExpected++;
            if (!deliver(channel, c.channel, type, std::move(payload), sequence, out))
                return ReceiveResult::ProtocolError;
        }
    }
    return ReceiveResult::Ok;
}

// Takes a channel's reliable commands strictly in sequence. A plain one becomes a message at once,
// while fragments collect in the channel's assembly until the last arrives. A false result means
// the sender broke the protocol or the buffer limit was exceeded, and receive() reports it as
// ProtocolError.
bool UdpSession::deliver(InChannel& channel, uint8_t number, CommandType type, Bytes&& payload, uint32_t sequence,
                         std::vector<DeliveredMessage>& out) {
    Assembly& a = channel.assembly;
    if (type != CommandType::Fragment) {
        if (a.active) return false;  // a fragmented message was cut short
        DeliveredMessage m;
        m.channel = number;
        m.reliable = true;
        m.type = type;
        m.message = std::move(payload);
        out.push_back(std::move(m));
        return true;
    }
    Command c;
    c.type = type;
    c.payload = payload.data();
    c.payloadSize = payload.size();
    FragmentHeader h;
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!parseFragment(c, h, data, size)) return false;
    if (!a.active) {
        // An assembly can start only with fragment 0, sent under the very sequence it names as the
        // start. The announced sizes are checked here, before any data is kept.
        if (h.fragmentNumber != 0 || h.startSequence != sequence || h.fragmentCount == 0 || h.totalLength == 0 ||
            h.totalLength > kMaxMessageSize || h.fragmentCount > h.totalLength || h.offset != 0)
            return false;
        a.active = true;
        a.start = h.startSequence;
        a.count = h.fragmentCount;
        a.total = h.totalLength;
        a.next = 0;
        a.data.clear();
    }
    // Applies to the first fragment as well. Offsets must continue exactly where the data ends, so
    // pieces of 1000, 1000 and 500 bytes have offsets 0, 1000 and 2000. Comparing size with the
    // remaining room avoids an overflow.
    if (h.startSequence != a.start || h.fragmentCount != a.count || h.totalLength != a.total ||
        h.fragmentNumber != a.next || sequence != a.start + h.fragmentNumber || h.offset != a.data.size() ||
        size > a.total - a.data.size())
        return false;
    // The limit covers the reorder buffer and this assembly together.
    if (bufferedBytes_ + a.data.size() + size > config_.maxBufferedBytes) return false;
    a.data.insert(a.data.end(), data, data + size);
    ++a.next;
    if (a.next < a.count) return true;
    // The fragment count has been reached, so the data must now have exactly the announced length.
    if (a.data.size() != a.total) return false;
    DeliveredMessage m;
    m.channel = number;
    m.reliable = true;
    m.type = CommandType::Reliable;
    m.message = std::move(a.data);
    out.push_back(std::move(m));
    // Clears active and the counters, so the channel can take a plain command or a new first
    // fragment.
    a = Assembly();
    return true;
}

}  // namespace realtime

#pragma once

#include <cstdint>
#include <string>

#include "realtime/Bytes.h"
#include "realtime/Crypto.h"
#include "realtime/Messages.h"

namespace realtime {

// One connection's key exchange, for either end: the client makes key exchange 1 and checks the
// answer; the server answers key exchange 1 with its signed half. Either way a successful
// exchange leaves the connection's SecureChannel ready. Every key it held is wiped when it is
// reset, fails or goes.
class KeyExchange {
public:
    enum class State { None, Pending, Established, Failed };

    KeyExchange() = default;
    ~KeyExchange();
    KeyExchange(const KeyExchange&) = delete;
    KeyExchange& operator=(const KeyExchange&) = delete;

    State state() const { return state_; }
    bool established() const { return state_ == State::Established; }
    // A new connection: back to None, with nothing held.
    void reset();
    // Gives up on the exchange (for instance when the answer is late); nothing is sealed after.
    void fail();

    // --- the client's half
    // The key exchange 1 message to send. False (and Failed) when no keys can be made.
    bool begin(Bytes& hello);
    // Checks key exchange 2: a refusal, a reply of another form, a signature that `pin` does not
    // verify (pin null: any signature is accepted) or an unusable server key fail the exchange,
    // with the reason in `why`. On success `channel` seals client-to-server.
    bool finish(const uint8_t* data, std::size_t size, const std::string& connectId, const crypto::Key32* pin,
                crypto::SecureChannel& channel, const char*& why);

    // --- the server's half
    // Answers key exchange 1 with a fresh ephemeral key signed by `identitySeed`. False when the
    // exchange must be refused (a version other than 1, a body of another length, a second
    // exchange on this connection, a low-order client key); `reply` is then the refusal.
    bool answer(const uint8_t* data, std::size_t size, const std::string& connectId, const crypto::Key32& identitySeed,
                KeyExchange2Message& reply, crypto::SecureChannel& channel);

private:
    void wipe();

    State state_ = State::None;
    crypto::X25519KeyPair keys_;
    crypto::Key32 clientRandom_{};
};

}  // namespace realtime

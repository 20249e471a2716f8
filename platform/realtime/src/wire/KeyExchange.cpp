/*
 * Agrees on session keys between a client and a server through X25519, with the server's reply
 * signed by its Ed25519 identity. The client's begin() makes a hello, the server's answer() turns
 * it into a reply, and the client's finish() consumes that. Both sides build the same transcript
 * and derive one key per direction, which they load into a SecureChannel. state_ enforces the
 * order: finish() needs Pending and answer() needs None.
 */
#include "realtime/KeyExchange.h"

#include <openssl/crypto.h>

namespace realtime {

namespace {

// Wipes the derived material on every path out of a derivation.
struct Wiper {
    crypto::Key32& shared;
    crypto::Key32& c2s;
    crypto::Key32& s2c;
    ~Wiper() {
        // OPENSSL_cleanse is used because a plain memset of memory about to go away may be
        // optimized out.
        OPENSSL_cleanse(shared.data(), shared.size());
        OPENSSL_cleanse(c2s.data(), c2s.size());
        OPENSSL_cleanse(s2c.data(), s2c.size());
    }
};

}  // namespace

KeyExchange::~KeyExchange() { wipe(); }

// The public key stays, as it is not secret.
void KeyExchange::wipe() {
    OPENSSL_cleanse(keys_.privateKey.data(), keys_.privateKey.size());
    OPENSSL_cleanse(clientRandom_.data(), clientRandom_.size());
}

void KeyExchange::reset() {
    wipe();
    state_ = State::None;
}

void KeyExchange::fail() {
    wipe();
    state_ = State::Failed;
}

// Calling this again replaces the key pair and random, so a reply to the earlier hello no longer
// fits.
bool KeyExchange::begin(Bytes& hello) {
    if (!crypto::generateX25519(keys_) || !crypto::randomBytes(clientRandom_.data(), clientRandom_.size())) {
        fail();
        return false;
    }
    KeyExchange1Message message;
    message.publicKey = keys_.publicKey;
    message.random = clientRandom_;
    hello = encode(message);
    state_ = State::Pending;
    return true;
}

// The signature is checked only when pin is given. A failure wipes the secrets and moves to
// Failed, so another attempt has to start over. why is set only on failure.
bool KeyExchange::finish(const uint8_t* data, std::size_t size, const std::string& connectId, const crypto::Key32* pin,
                         crypto::SecureChannel& channel, const char*& why) {
    auto failed = [&](const char* reason) {
        why = reason;
        fail();
        return false;
    };
    if (state_ != State::Pending) return failed("no key exchange in progress");
    KeyExchange2Message reply;
    if (!decode(data, size, reply)) return failed("malformed key exchange reply");
    if (reply.refused) return failed("the server refused the key exchange");
    const Bytes transcript =
        crypto::keyExchangeTranscript(connectId, keys_.publicKey, clientRandom_, reply.publicKey, reply.random);
    if (pin && !crypto::ed25519Verify(*pin, transcript.data(), transcript.size(), reply.signature))
        return failed("the server's signature does not match the pinned key");
    crypto::Key32 shared{}, c2s{}, s2c{};
    // Declared after the keys it refers to, so it is destroyed before them.
    Wiper wiper{shared, c2s, s2c};
    if (!crypto::x25519(keys_.privateKey, reply.publicKey, shared)) return failed("unusable server key");
    // answer() passes the two key and tag pairs in the opposite order, so one side's first pair is
    // the other's second.
    if (!crypto::deriveSessionKeys(shared, clientRandom_, reply.random, transcript, c2s, s2c) ||
        !channel.init(c2s, crypto::kClientToServerTag, s2c, crypto::kServerToClientTag))
        return failed("key derivation failed");
    wipe();
    state_ = State::Established;
    return true;
}

bool KeyExchange::answer(const uint8_t* data, std::size_t size, const std::string& connectId,
                         const crypto::Key32& identitySeed, KeyExchange2Message& reply,
                         crypto::SecureChannel& channel) {
    auto refuse = [&] {
        // Starts from a blank reply, so no half-filled key or signature goes out with the refusal.
        reply = KeyExchange2Message();
        reply.refused = true;
        return false;
    };
    if (state_ != State::None) return refuse();  // one exchange per connection
    KeyExchange1Message hello;
    // decode() accepts a hello of another version without reading its body, so the version must be
    // checked before its keys are used.
    if (!decode(data, size, hello) || hello.version != kKeyExchangeVersion) return refuse();
    crypto::X25519KeyPair ephemeral;
    reply = KeyExchange2Message();
    if (!crypto::generateX25519(ephemeral) || !crypto::randomBytes(reply.random.data(), reply.random.size()))
        return refuse();
    reply.publicKey = ephemeral.publicKey;
    const Bytes transcript =
        crypto::keyExchangeTranscript(connectId, hello.publicKey, hello.random, reply.publicKey, reply.random);
    crypto::Key32 shared{}, c2s{}, s2c{};
    Wiper wiper{shared, c2s, s2c};
    // The outcome is kept in ok instead of returning at once, so the ephemeral private key is
    // wiped on success and failure alike.
    const bool ok = crypto::ed25519Sign(identitySeed, transcript.data(), transcript.size(), reply.signature) &&
                    crypto::x25519(ephemeral.privateKey, hello.publicKey, shared) &&
                    crypto::deriveSessionKeys(shared, hello.random, reply.random, transcript, c2s, s2c) &&
                    channel.init(s2c, crypto::kServerToClientTag, c2s, crypto::kClientToServerTag);
    OPENSSL_cleanse(ephemeral.privateKey.data(), ephemeral.privateKey.size());
    if (!ok) {
        channel.reset();
        return refuse();
    }
    state_ = State::Established;
    return true;
}

}  // namespace realtime

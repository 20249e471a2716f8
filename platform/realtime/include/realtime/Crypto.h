#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "realtime/Bytes.h"

namespace realtime {
namespace crypto {

using Key32 = std::array<uint8_t, 32>;
using Signature = std::array<uint8_t, 64>;

bool randomBytes(uint8_t* out, std::size_t size);
void sha256(const uint8_t* data, std::size_t size, uint8_t out[32]);
bool hkdfSha256(const uint8_t* ikm, std::size_t ikmSize, const uint8_t* salt, std::size_t saltSize, const uint8_t* info,
                std::size_t infoSize, uint8_t* out, std::size_t outSize);

struct X25519KeyPair {
    Key32 privateKey{};
    Key32 publicKey{};
};
bool generateX25519(X25519KeyPair& pair);
// False for a peer key that gives no usable secret (a low-order point).
bool x25519(const Key32& privateKey, const Key32& peerPublicKey, Key32& shared);

// An Ed25519 identity: the 32-byte private seed and its public key.
struct IdentityKey {
    Key32 seed{};
    Key32 publicKey{};

    static bool generate(IdentityKey& key);
    static bool fromSeed(const Key32& seed, IdentityKey& key);
    // 64 hex digits; false for anything else.
    static bool fromSeedHex(const std::string& hex, IdentityKey& key);
    std::string publicKeyHex() const;
    std::string seedHex() const;
};
bool ed25519Sign(const Key32& seed, const uint8_t* message, std::size_t size, Signature& signature);
bool ed25519Verify(const Key32& publicKey, const uint8_t* message, std::size_t size, const Signature& signature);

// ---------------------------------------------------------------------- key exchange

constexpr uint32_t kClientToServerTag = 0x43325331;  // "C2S1"
constexpr uint32_t kServerToClientTag = 0x53324331;  // "S2C1"

// What the server signs: "RTKX1" ‖ connect id (UTF-8) ‖ client public ‖ client random ‖
// server public ‖ server random.
Bytes keyExchangeTranscript(const std::string& connectId, const Key32& clientPublic, const Key32& clientRandom,
                            const Key32& serverPublic, const Key32& serverRandom);
// 64 bytes of HKDF-SHA256 (salt: client random ‖ server random; info: "RTKX1 keys" ‖
// SHA-256(transcript)) split into the client-to-server and server-to-client keys.
bool deriveSessionKeys(const Key32& shared, const Key32& clientRandom, const Key32& serverRandom,
                       const Bytes& transcript, Key32& clientToServer, Key32& serverToClient);

// AES-256-GCM for one connection. A sealed table is counter (8 bytes) ‖ ciphertext ‖ tag (16);
// the nonce is the 4-byte direction tag ‖ that counter, which starts at 1 and never repeats.
// Opening refuses a counter it has already accepted or that lies too far behind.
class SecureChannel {
public:
    static constexpr std::size_t kOverhead = 8 + 16;
    static constexpr uint64_t kReplayWindow = 1024;

    SecureChannel();
    ~SecureChannel();
    SecureChannel(const SecureChannel&) = delete;
    SecureChannel& operator=(const SecureChannel&) = delete;

    bool init(const Key32& sendKey, uint32_t sendTag, const Key32& receiveKey, uint32_t receiveTag);
    void reset();
    bool active() const { return active_; }

    // Appends the sealed form of `plain` to out. False when the counter would wrap.
    bool seal(const uint8_t* ad, std::size_t adSize, const uint8_t* plain, std::size_t size, Bytes& out);
    bool open(const uint8_t* ad, std::size_t adSize, const uint8_t* sealed, std::size_t size, Bytes& plain);

    // Tests: the next counter this side will use.
    void setSendCounterForTests(uint64_t next) { sendCounter_ = next; }

private:
    struct Contexts;
    std::unique_ptr<Contexts> ctx_;
    bool active_ = false;
    uint32_t sendTag_ = 0;
    uint32_t receiveTag_ = 0;
    uint64_t sendCounter_ = 1;
    uint64_t highestReceived_ = 0;
    std::bitset<kReplayWindow> seen_;  // bit i: highestReceived_ - i was accepted
};

}  // namespace crypto
}  // namespace realtime

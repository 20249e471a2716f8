/*
 * Builds the key exchange and the sealing of messages on OpenSSL. An X25519 shared secret, both
 * sides' random values and a hash of the transcript go through HKDF to give one key per direction,
 * and Ed25519 provides the identity signatures. SecureChannel then takes the two keys, numbers
 * what it seals with AES-256-GCM and refuses numbers it has already opened. It has no lock of its
 * own, so its user must serialise access. Apart from the plain hash, operations that can fail
 * return false.
 */
#include "realtime/Crypto.h"
#include "foundation/Hex.h"
#include "foundation/OpenSsl.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <cstring>

namespace realtime {
namespace crypto {

namespace {

using Pkey = foundation::PkeyPtr;
using PkeyCtx = foundation::PkeyCtxPtr;
using MdCtx = foundation::MdCtxPtr;

const char kTranscriptLabel[] = "RTKX1";
// Both labels enter the signed or derived bytes, so the two peers must use identical text or their
// signatures and keys will not match.
const char kKeysLabel[] = "RTKX1 keys";

// Four bytes of tag, then eight of counter, both big-endian: tag 1 with counter 258 ends in 01 02
// and has 01 as its fourth byte. GCM requires that a nonce is not repeated under one key, which
// the counter provides.
void writeNonce(uint8_t nonce[12], uint32_t tag, uint64_t counter) {
    for (int i = 0; i < 4; ++i) nonce[i] = static_cast<uint8_t>(tag >> (24 - 8 * i));
    for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<uint8_t>(counter >> (56 - 8 * i));
}

// Combines all the bytes without stopping early, so the time taken does not depend on the secret's
// contents.
bool allZero(const Key32& k) {
    uint8_t acc = 0;
    for (uint8_t b : k) acc |= b;
    return acc == 0;
}

}  // namespace

bool randomBytes(uint8_t* out, std::size_t size) { return size == 0 || RAND_bytes(out, static_cast<int>(size)) == 1; }

void sha256(const uint8_t* data, std::size_t size, uint8_t out[32]) {
    unsigned int length = 32;
    EVP_Digest(data, size, out, &length, EVP_sha256(), nullptr);
}

bool hkdfSha256(const uint8_t* ikm, std::size_t ikmSize, const uint8_t* salt, std::size_t saltSize, const uint8_t* info,
                std::size_t infoSize, uint8_t* out, std::size_t outSize) {
    PkeyCtx ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), salt, static_cast<int>(saltSize)) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), ikm, static_cast<int>(ikmSize)) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), info, static_cast<int>(infoSize)) <= 0)
        return false;
    std::size_t length = outSize;
    // HKDF with SHA-256 can give at most 255 * 32 = 8160 bytes; a larger request fails here.
    return EVP_PKEY_derive(ctx.get(), out, &length) > 0 && length == outSize;
}

bool generateX25519(X25519KeyPair& pair) {
    PkeyCtx ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_keygen(ctx.get(), &raw) <= 0) return false;
    // Owned from here on, so the key is freed on every return.
    Pkey key(raw);
    std::size_t privateSize = 32, publicSize = 32;
    return EVP_PKEY_get_raw_private_key(key.get(), pair.privateKey.data(), &privateSize) > 0 &&
           EVP_PKEY_get_raw_public_key(key.get(), pair.publicKey.data(), &publicSize) > 0 && privateSize == 32 &&
           publicSize == 32;
}

bool x25519(const Key32& privateKey, const Key32& peerPublicKey, Key32& shared) {
    Pkey mine(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, privateKey.data(), privateKey.size()));
    Pkey theirs(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublicKey.data(), peerPublicKey.size()));
    if (!mine || !theirs) return false;
    PkeyCtx ctx(EVP_PKEY_CTX_new(mine.get(), nullptr));
    std::size_t length = shared.size();
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_derive_set_peer(ctx.get(), theirs.get()) <= 0 ||
        EVP_PKEY_derive(ctx.get(), shared.data(), &length) <= 0 || length != shared.size())
        return false;
    // Certain peer keys of low order force an all-zero result whatever the private key is. Such a
    // secret holds nothing private, so it is refused.
    return !allZero(shared);
}

// The seed is the Ed25519 private key itself, and the public key is computed from it, so storing
// the seed is enough to restore the identity.
bool IdentityKey::fromSeed(const Key32& seed, IdentityKey& key) {
    Pkey pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
    if (!pkey) return false;
    std::size_t length = 32;
    if (EVP_PKEY_get_raw_public_key(pkey.get(), key.publicKey.data(), &length) <= 0 || length != 32) return false;
    key.seed = seed;
    return true;
}

bool IdentityKey::generate(IdentityKey& key) {
    Key32 seed;
    return randomBytes(seed.data(), seed.size()) && fromSeed(seed, key);
}

bool IdentityKey::fromSeedHex(const std::string& hex, IdentityKey& key) {
    Key32 seed;
    return foundation::fromHex(hex, seed.data(), seed.size()) && fromSeed(seed, key);
}

std::string IdentityKey::publicKeyHex() const { return foundation::toHex(publicKey.data(), publicKey.size()); }
std::string IdentityKey::seedHex() const { return foundation::toHex(seed.data(), seed.size()); }

bool ed25519Sign(const Key32& seed, const uint8_t* message, std::size_t size, Signature& signature) {
    Pkey pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
    MdCtx md(EVP_MD_CTX_new());
    std::size_t length = signature.size();
    // No digest is named because Ed25519 does its own hashing. It also needs the whole message in
    // one call, so there is no update step.
    return pkey && md && EVP_DigestSignInit(md.get(), nullptr, nullptr, nullptr, pkey.get()) > 0 &&
           EVP_DigestSign(md.get(), signature.data(), &length, message, size) > 0 && length == signature.size();
}

bool ed25519Verify(const Key32& publicKey, const uint8_t* message, std::size_t size, const Signature& signature) {
    Pkey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    MdCtx md(EVP_MD_CTX_new());
    // Compared with exactly 1, since 0 means a wrong signature and negative values mean an error.
    return pkey && md && EVP_DigestVerifyInit(md.get(), nullptr, nullptr, nullptr, pkey.get()) > 0 &&
           EVP_DigestVerify(md.get(), signature.data(), signature.size(), message, size) == 1;
}

// Both sides must write the same fields in the same order, client before server. One differing
// byte changes the signed data and, through its hash, the session keys.
Bytes keyExchangeTranscript(const std::string& connectId, const Key32& clientPublic, const Key32& clientRandom,
                            const Key32& serverPublic, const Key32& serverRandom) {
    Bytes t;
    ByteWriter w(t);
    w.text(kTranscriptLabel);
    w.text(connectId);
    w.bytes(clientPublic.data(), 32);
    w.bytes(clientRandom.data(), 32);
    w.bytes(serverPublic.data(), 32);
    w.bytes(serverRandom.data(), 32);
    return t;
}

bool deriveSessionKeys(const Key32& shared, const Key32& clientRandom, const Key32& serverRandom,
                       const Bytes& transcript, Key32& clientToServer, Key32& serverToClient) {
    // The client's random value comes first on both sides, whichever of them is computing.
    uint8_t salt[64];
    std::memcpy(salt, clientRandom.data(), 32);
    std::memcpy(salt + 32, serverRandom.data(), 32);
    // The terminating zero is left out: 10 bytes of label plus the 32-byte digest make 42 bytes of
    // info, tying the keys to this very exchange.
    Bytes info(kKeysLabel, kKeysLabel + sizeof(kKeysLabel) - 1);
    uint8_t digest[32];
    sha256(transcript.data(), transcript.size(), digest);
    info.insert(info.end(), digest, digest + 32);
    // One derivation yields both keys: bytes 0 to 31 for client to server, 32 to 63 for server to
    // client.
    uint8_t out[64];
    if (!hkdfSha256(shared.data(), shared.size(), salt, sizeof salt, info.data(), info.size(), out, sizeof out))
        return false;
    std::memcpy(clientToServer.data(), out, 32);
    std::memcpy(serverToClient.data(), out + 32, 32);
    OPENSSL_cleanse(out, sizeof out);
    return true;
}

// ---------------------------------------------------------------------- SecureChannel

struct SecureChannel::Contexts {
    // One context per direction keeps each key loaded, so a message only has to set its nonce.
    // Either allocation can give null, which init checks and the free calls accept.
    EVP_CIPHER_CTX* seal = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* open = EVP_CIPHER_CTX_new();
    ~Contexts() {
        EVP_CIPHER_CTX_free(seal);
        EVP_CIPHER_CTX_free(open);
    }
};

SecureChannel::SecureChannel() = default;
SecureChannel::~SecureChannel() = default;

// The send counter restarts at 1 here, so a key must not be used for a second init: its nonces
// would repeat. The nonce is left unset until a message comes.
bool SecureChannel::init(const Key32& sendKey, uint32_t sendTag, const Key32& receiveKey, uint32_t receiveTag) {
    reset();
    ctx_.reset(new Contexts());
    if (!ctx_->seal || !ctx_->open ||
        EVP_EncryptInit_ex(ctx_->seal, EVP_aes_256_gcm(), nullptr, sendKey.data(), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx_->open, EVP_aes_256_gcm(), nullptr, receiveKey.data(), nullptr) != 1) {
        ctx_.reset();
        return false;
    }
    sendTag_ = sendTag;
    receiveTag_ = receiveTag;
    active_ = true;
    return true;
}

void SecureChannel::reset() {
    ctx_.reset();
    active_ = false;
    // Starts at 1 because open refuses 0, and highestReceived_ at 0 means that nothing has arrived
    // yet.
    sendCounter_ = 1;
    highestReceived_ = 0;
    seen_.reset();
}

// Appends the counter (8 bytes), the ciphertext and the tag (16 bytes) to out, so 5 plain bytes
// add 29. The associated data is authenticated but not written. Sealing stops for good when the
// counter reaches its maximum, before it could wrap.
bool SecureChannel::seal(const uint8_t* ad, std::size_t adSize, const uint8_t* plain, std::size_t size, Bytes& out) {
    if (!active_ || sendCounter_ == 0 || sendCounter_ == UINT64_MAX) return false;
    // Used up even if the encryption below fails, so a later message cannot get the same nonce.
    const uint64_t counter = sendCounter_++;
    uint8_t nonce[12];
    writeNonce(nonce, sendTag_, counter);
    const std::size_t start = out.size();
    out.resize(start + 8 + size + 16);
    for (int i = 0; i < 8; ++i)
        out[start + static_cast<std::size_t>(i)] = static_cast<uint8_t>(counter >> (56 - 8 * i));
    int length = 0;
    uint8_t* cipher = out.data() + start + 8;
    if (EVP_EncryptInit_ex(ctx_->seal, nullptr, nullptr, nullptr, nonce) != 1 ||
        (adSize && EVP_EncryptUpdate(ctx_->seal, nullptr, &length, ad, static_cast<int>(adSize)) != 1) ||
        (size && EVP_EncryptUpdate(ctx_->seal, cipher, &length, plain, static_cast<int>(size)) != 1) ||
        EVP_EncryptFinal_ex(ctx_->seal, cipher + size, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx_->seal, EVP_CTRL_GCM_GET_TAG, 16, cipher + size) != 1) {
        // Cuts out back to what the caller had in it.
        out.resize(start);
        return false;
    }
    return true;
}

bool SecureChannel::open(const uint8_t* ad, std::size_t adSize, const uint8_t* sealed, std::size_t size, Bytes& plain) {
    plain.clear();
    if (!active_ || size < kOverhead) return false;
    uint64_t counter = 0;
    for (int i = 0; i < 8; ++i) counter = (counter << 8) | sealed[i];
    if (counter == 0) return false;
    // Bit n of seen_ stands for the counter n below the highest one. With 10 as the highest,
    // counter 7 tests bit 3; one that is already marked, or too old for the window, is refused
    // before any decryption.
    if (counter <= highestReceived_) {
        const uint64_t behind = highestReceived_ - counter;
        if (behind >= kReplayWindow || seen_.test(static_cast<std::size_t>(behind))) return false;
    }
    uint8_t nonce[12];
    writeNonce(nonce, receiveTag_, counter);
    const std::size_t cipherSize = size - kOverhead;
    const uint8_t* cipher = sealed + 8;
    uint8_t tag[16];
    std::memcpy(tag, cipher + cipherSize, 16);
    plain.resize(cipherSize);
    int length = 0;
    if (EVP_DecryptInit_ex(ctx_->open, nullptr, nullptr, nullptr, nonce) != 1 ||
        (adSize && EVP_DecryptUpdate(ctx_->open, nullptr, &length, ad, static_cast<int>(adSize)) != 1) ||
        (cipherSize &&
         EVP_DecryptUpdate(ctx_->open, plain.data(), &length, cipher, static_cast<int>(cipherSize)) != 1) ||
        EVP_CIPHER_CTX_ctrl(ctx_->open, EVP_CTRL_GCM_SET_TAG, 16, tag) != 1 ||
        EVP_DecryptFinal_ex(ctx_->open, plain.data() + cipherSize, &length) != 1) {
        // GCM writes the plain bytes before the tag has been checked, so they must be discarded
        // when the check fails.
        plain.clear();
        return false;
    }
    // Only an authentic message moves the replay window.
    if (counter > highestReceived_) {
        // Going from 10 to 13 shifts by 3: the mark of 10 moves to bit 3, while 12 and 11 at bits
        // 1 and 2 stay clear and may still arrive late. A jump of a whole window or more leaves no
        // old mark worth keeping.
        const uint64_t shift = counter - highestReceived_;
        seen_ = shift >= kReplayWindow ? std::bitset<kReplayWindow>() : seen_ << static_cast<std::size_t>(shift);
        highestReceived_ = counter;
        seen_.set(0);
    } else {
        seen_.set(static_cast<std::size_t>(highestReceived_ - counter));
    }
    return true;
}

}  // namespace crypto
}  // namespace realtime

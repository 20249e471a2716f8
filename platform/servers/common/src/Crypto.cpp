/*
 * Wraps OpenSSL for the servers: random bytes, SHA-256 as hex, a comparison that does not reveal
 * where two texts differ, and key pairs that can be exported, sign and verify. A key pair is
 * either Ed25519 or RSA-2048, and its type decides the digest used for signatures and whether a
 * raw public key exists. Each operation makes its own BIO or digest context and changes nothing in
 * the key pair. Export and signing failures come back as an empty result, so callers must test for
 * that.
 */
#include "servers/Crypto.h"
#include "foundation/Hex.h"
#include "foundation/OpenSsl.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

namespace servers {

namespace {

using foundation::BioPtr;

// Copies by length rather than up to a NUL, so it serves binary DER as well as PEM. The pointer
// belongs to the BIO, and the copy outlives it.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

using foundation::MdCtxPtr;

// Ed25519 does its own hashing and OpenSSL requires a null digest for it; RSA needs one named.
const EVP_MD* digestFor(KeyPair::Type type) { return type == KeyPair::Type::Rsa2048 ? EVP_sha256() : nullptr; }

}  // namespace

std::vector<uint8_t> randomBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    // A count of zero skips the call and gives an empty vector. The count goes to OpenSSL as an
    // int, so it must fit in one.
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
        // The random source is broken; nothing that depends on secrecy may go on.
        abort();
    }
    return bytes;
}

// The count is in bytes, not characters: 16 gives 32 hex digits.
std::string randomHex(size_t count) {
    std::vector<uint8_t> bytes = randomBytes(count);
    return foundation::toHex(bytes.data(), bytes.size());
}

std::string sha256Hex(const std::string& data) {
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const uint8_t*>(data.data()), data.size(), digest);
    return foundation::toHex(digest, sizeof(digest));
}

// Different lengths return at once, so the time taken depends on the length but not on the
// position of the first differing byte.
bool constantTimeEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::shared_ptr<KeyPair> KeyPair::generate(Type type) {
    // EVP_PKEY_Q_keygen is variadic and reads the RSA size as a size_t, so the cast is needed; a
    // plain int would have the wrong type there.
    EVP_PKEY* key = type == Type::Ed25519 ? EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")
                                          : EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
    if (!key) return nullptr;
    return std::shared_ptr<KeyPair>(new KeyPair(type, PkeyPtr(key)));
}

std::string KeyPair::privateKeyPem() const {
    BioPtr bio(BIO_new(BIO_s_mem()));
    // Null cipher and password arguments mean the PEM is written unencrypted.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return std::string();
    }
    return bioText(bio.get());
}

std::string KeyPair::publicKeyPem() const {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key_.get()) != 1) return std::string();
    return bioText(bio.get());
}

std::vector<uint8_t> KeyPair::privateKeyDer() const {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || i2d_PKCS8PrivateKey_bio(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return {};
    }
    std::string der = bioText(bio.get());
    return std::vector<uint8_t>(der.begin(), der.end());
}

std::vector<uint8_t> KeyPair::publicKeyDer() const {
    // The first call only measures. The second writes and moves its pointer past the end, which is
    // why it gets the copy in out.
    int size = i2d_PUBKEY(key_.get(), nullptr);
    if (size <= 0) return {};
    std::vector<uint8_t> der(static_cast<size_t>(size));
    uint8_t* out = der.data();
    i2d_PUBKEY(key_.get(), &out);
    return der;
}

std::vector<uint8_t> KeyPair::rawPublicKey() const {
    // RSA keys have no raw form, so they give an empty vector. For Ed25519 the result is 32 bytes.
    if (type_ != Type::Ed25519) return {};
    size_t size = 0;
    if (EVP_PKEY_get_raw_public_key(key_.get(), nullptr, &size) != 1) return {};
    std::vector<uint8_t> raw(size);
    if (EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &size) != 1) return {};
    raw.resize(size);
    return raw;
}

std::vector<uint8_t> KeyPair::sign(const void* data, size_t size) const {
    MdCtxPtr ctx(EVP_MD_CTX_new());
    size_t sigSize = 0;
    // The one-shot EVP_DigestSign is used because Ed25519 does not support feeding data in parts.
    // With a null buffer it only reports the size to reserve.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, digestFor(type_), nullptr, key_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &sigSize, static_cast<const uint8_t*>(data), size) != 1) {
        return {};
    }
    std::vector<uint8_t> signature(sigSize);
    if (EVP_DigestSign(ctx.get(), signature.data(), &sigSize, static_cast<const uint8_t*>(data), size) != 1) {
        return {};
    }
    // The measured size is an upper bound, so the vector is cut to what was written: 64 bytes for
    // Ed25519, 256 for RSA-2048.
    signature.resize(sigSize);
    return signature;
}

bool KeyPair::verify(const void* data, size_t size, const std::vector<uint8_t>& signature) const {
    MdCtxPtr ctx(EVP_MD_CTX_new());
    // Compared with exactly 1, since OpenSSL reports some errors as negative numbers, which would
    // otherwise count as true.
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, digestFor(type_), nullptr, key_.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), static_cast<const uint8_t*>(data), size) ==
               1;
}

}  // namespace servers

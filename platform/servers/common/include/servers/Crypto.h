#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/OpenSsl.h"

namespace servers {

// Bytes from the operating system's random source (OpenSSL's RAND_bytes).
std::vector<uint8_t> randomBytes(size_t count);
// 2 × count lowercase hexadecimal characters of random bytes (randomHex(16): a 128-bit token).
std::string randomHex(size_t count);
std::string sha256Hex(const std::string& data);
// Compares two texts in time that does not depend on where they differ.
bool constantTimeEquals(const std::string& a, const std::string& b);

using foundation::PkeyPtr;

// A key pair generated for one run: the realtime server's identity key (Ed25519) or the receipt
// signing key (RSA 2048). Nothing of it is ever written to a file by this class.
class KeyPair {
public:
    enum class Type { Ed25519, Rsa2048 };

    // Null when OpenSSL cannot make the key.
    static std::shared_ptr<KeyPair> generate(Type type);

    Type type() const { return type_; }
    EVP_PKEY* key() const { return key_.get(); }

    std::string privateKeyPem() const;           // PKCS#8
    std::string publicKeyPem() const;            // SubjectPublicKeyInfo
    std::vector<uint8_t> privateKeyDer() const;  // PKCS#8
    std::vector<uint8_t> publicKeyDer() const;   // SubjectPublicKeyInfo
    // The raw 32-byte public key of an Ed25519 pair; empty for RSA.
    std::vector<uint8_t> rawPublicKey() const;

    // Ed25519 signs the message itself; RSA signs its SHA-256 digest (PKCS#1 v1.5).
    std::vector<uint8_t> sign(const void* data, size_t size) const;
    bool verify(const void* data, size_t size, const std::vector<uint8_t>& signature) const;

private:
    KeyPair(Type type, PkeyPtr key) : type_(type), key_(std::move(key)) {}

    Type type_;
    PkeyPtr key_;
};

}  // namespace servers

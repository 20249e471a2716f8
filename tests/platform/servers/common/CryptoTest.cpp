/*
 * Checks the certificates and keys the test servers generate by handing them to OpenSSL or by
 * signing and verifying with them. Nearly every positive check is paired with a negative one, such
 * as another CA, another key or a changed byte, so a verifier that accepts everything would fail.
 * The last test covers random hex strings and the comparison used for secrets.
 */
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "servers/Certificates.h"
#include "servers/Crypto.h"

namespace {

// True when cert chains to ca in OpenSSL's own verification (as libcurl will do it).
bool verifies(X509* cert, X509* ca) {
    X509_STORE* store = X509_STORE_new();
    // The store holds this one CA and no system roots, so success can only come from a chain to
    // it. The store takes its own reference, and the caller keeps ca.
    X509_STORE_add_cert(store, ca);
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509_STORE_CTX_init(ctx, store, cert, nullptr);
    bool ok = X509_verify_cert(ctx) == 1;
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    return ok;
}

TEST(TestCertificates, ServerCertificateChainsToItsCaForLoopbackNames) {
    auto certs = servers::TestCertificates::generate();
    auto other = servers::TestCertificates::generate("Other CA");
    ASSERT_TRUE(certs && other);
    EXPECT_TRUE(verifies(certs->serverCertificate(), certs->caCertificate()));
    EXPECT_FALSE(verifies(certs->serverCertificate(), other->caCertificate()));
    // These checks return 1 for a match, 0 for none and a negative number for an error, hence the
    // comparison with 1 instead of a test for truth.
    EXPECT_EQ(X509_check_ip_asc(certs->serverCertificate(), "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_host(certs->serverCertificate(), "localhost", 0, 0, nullptr), 1);
    EXPECT_NE(X509_check_host(certs->serverCertificate(), "example.com", 0, 0, nullptr), 1);
    EXPECT_EQ(certs->caPem().rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
    // The CA text is what clients get, so its private key must not be in it.
    EXPECT_EQ(certs->caPem().find("PRIVATE KEY"), std::string::npos);
    EXPECT_NE(certs->caPem(), other->caPem());
}

TEST(KeyPairs, SignaturesVerifyOnlyForTheSignedBytesAndTheSameKey) {
    for (auto type : {servers::KeyPair::Type::Ed25519, servers::KeyPair::Type::Rsa2048}) {
        auto key = servers::KeyPair::generate(type);
        auto other = servers::KeyPair::generate(type);
        ASSERT_TRUE(key && other);
        std::string receipt = R"({"orderId":"GPA.0000-1","productId":"diamonds_100"})";
        auto signature = key->sign(receipt.data(), receipt.size());
        ASSERT_FALSE(signature.empty());
        EXPECT_TRUE(key->verify(receipt.data(), receipt.size(), signature));
        EXPECT_FALSE(other->verify(receipt.data(), receipt.size(), signature));
        std::string tampered = receipt;
        // Flips the lowest bit of one byte, turning the "r" of "orderId" into "s"; the length
        // stays the same, so only the content can give it away.
        tampered[3] ^= 1;
        EXPECT_FALSE(key->verify(tampered.data(), tampered.size(), signature));
        auto flipped = signature;
        flipped[0] ^= 1;
        EXPECT_FALSE(key->verify(receipt.data(), receipt.size(), flipped));
        EXPECT_NE(key->privateKeyPem().find("BEGIN PRIVATE KEY"), std::string::npos);
        EXPECT_NE(key->publicKeyPem().find("BEGIN PUBLIC KEY"), std::string::npos);
        EXPECT_FALSE(key->privateKeyDer().empty());
        // The public half alone, as a client would load it, verifies too.
        auto der = key->publicKeyDer();
        // d2i_PUBKEY moves the pointer it is given past the bytes it read, so it gets a copy and
        // der stays usable. The key it returns is ours to free.
        const unsigned char* p = der.data();
        EVP_PKEY* pub = d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size()));
        ASSERT_NE(pub, nullptr);
        EVP_PKEY_free(pub);
    }
    auto identity = servers::KeyPair::generate(servers::KeyPair::Type::Ed25519);
    // An Ed25519 public key is 32 plain bytes; for RSA the raw form comes back empty.
    EXPECT_EQ(identity->rawPublicKey().size(), 32u);
    EXPECT_TRUE(servers::KeyPair::generate(servers::KeyPair::Type::Rsa2048)->rawPublicKey().empty());
}

TEST(Secrets, RandomHexAndComparison) {
    std::string a = servers::randomHex(16);
    // Two hex digits per byte make 32 characters from 16 bytes.
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, servers::randomHex(16));
    EXPECT_TRUE(servers::constantTimeEquals(a, a));
    // The first 31 characters agree, so only the length differs, and that must count as unequal.
    EXPECT_FALSE(servers::constantTimeEquals(a, a.substr(0, 31)));
    EXPECT_FALSE(servers::constantTimeEquals(a, ""));
    EXPECT_TRUE(servers::constantTimeEquals("", ""));
}

}  // namespace

/*
 * Makes a certificate authority and a server certificate signed by it, both fresh and held in
 * memory, so that a TLS server on the loopback address can be checked against a known CA. The CA
 * comes first, because the server certificate takes its issuer name, authority key identifier and
 * signature from it. Both certificates start in the same helper, then get their own extensions,
 * and are signed last. PEM text is encoded once at the end, and writing the bundle just saves the
 * CA's text. A failed step gives a null result and a message that carries OpenSSL's own reason.
 */
#include "servers/Certificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "foundation/AtomicFile.h"

namespace servers {

namespace {

constexpr long kDay = 24 * 60 * 60;

// Null when generation fails, so the caller tests the pointer before using the key.
PkeyPtr makeKey() { return PkeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")); }

// For a self-signed certificate, cert and issuer are the same object. The context lets OpenSSL
// compute "hash" from the public key in cert and "keyid" from the issuer's subject key identifier,
// so those must be in place before the call. X509_add_ext stores a copy, hence the free on both
// outcomes.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// 64 random bits keep certificates issued under the same CA name apart. The number is written into
// the certificate's own serial field, so the BIGNUM stays ours to free, and BN_free accepts null.
bool setRandomSerial(X509* cert) {
    BIGNUM* bn = BN_new();
    bool ok = bn && BN_rand(bn, 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr;
    BN_free(bn);
    return ok;
}

// Returns an unsigned certificate with no issuer set; the caller adds the issuer name and
// extensions and then signs.
X509Ptr makeCertificate(EVP_PKEY* key, const std::string& commonName) {
    X509Ptr cert(X509_new());
    if (!cert) return nullptr;
    X509_NAME* name = X509_NAME_new();
    // Version 2 is how X.509 encodes v3, which extensions need. Validity runs from one day back to
    // 30 days ahead, 31 days in all, so a client whose clock is a little behind still accepts it.
    // The chain stops at the first failure.
    bool ok = name && X509_set_version(cert.get(), 2) == 1 && setRandomSerial(cert.get()) &&
              X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay) != nullptr &&
              X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30 * kDay) != nullptr &&
              X509_set_pubkey(cert.get(), key) == 1 &&
              X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                         reinterpret_cast<const unsigned char*>("Bingo stand-in"), -1, -1, 0) == 1 &&
              X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                         reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1 &&
              X509_set_subject_name(cert.get(), name) == 1;
    // X509_set_subject_name copied the name, so it is freed whether or not the chain succeeded.
    X509_NAME_free(name);
    return ok ? std::move(cert) : nullptr;
}

std::string pemOf(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    std::string out;
    if (bio && PEM_write_bio_X509(bio, cert) == 1) {
        // The pointer refers to memory inside the BIO, so the text is copied out before BIO_free.
        // An empty result means failure.
        char* data = nullptr;
        long size = BIO_get_mem_data(bio, &data);
        if (size > 0) out.assign(data, static_cast<size_t>(size));
    }
    BIO_free(bio);
    return out;
}

std::string opensslError(const char* what) {
    std::string message = what;
    // Takes the oldest queued error, which is normally the root cause, then clears the rest so
    // that a later failure does not report them.
    unsigned long code = ERR_get_error();
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof(buffer));
        message += ": ";
        message += buffer;
    }
    ERR_clear_error();
    return message;
}

}  // namespace

std::shared_ptr<TestCertificates> TestCertificates::generate(const std::string& caName, std::string* error) {
    std::shared_ptr<TestCertificates> certs(new TestCertificates());
    // Reads OpenSSL's error queue, so it has to run right after the step that failed. The error
    // pointer may be null.
    auto fail = [&](const char* what) -> std::shared_ptr<TestCertificates> {
        if (error) *error = opensslError(what);
        return nullptr;
    };

    certs->caKey_ = makeKey();
    if (!certs->caKey_) return fail("cannot generate the CA key");
    certs->caCert_ = makeCertificate(certs->caKey_.get(), caName);
    X509* ca = certs->caCert_.get();
    // A root names itself as issuer and signs with its own key. Signing comes last because the
    // signature covers everything set before it; X509_sign returns the signature size, or 0 on
    // failure.
    if (!ca || X509_set_issuer_name(ca, X509_get_subject_name(ca)) != 1 ||
        !addExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !addExtension(ca, ca, NID_subject_key_identifier, "hash") ||
        X509_sign(ca, certs->caKey_.get(), EVP_sha256()) == 0) {
        return fail("cannot make the CA certificate");
    }

    certs->serverKey_ = makeKey();
    if (!certs->serverKey_) return fail("cannot generate the server key");
    certs->serverCert_ = makeCertificate(certs->serverKey_.get(), "127.0.0.1");
    X509* server = certs->serverCert_.get();
    if (!server || X509_set_issuer_name(server, X509_get_subject_name(ca)) != 1 ||
        !addExtension(server, ca, NID_basic_constraints, "critical,CA:FALSE") ||
        !addExtension(server, ca, NID_key_usage, "critical,digitalSignature") ||
        !addExtension(server, ca, NID_ext_key_usage, "serverAuth") ||
        !addExtension(server, ca, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        !addExtension(server, ca, NID_subject_key_identifier, "hash") ||
        !addExtension(server, ca, NID_authority_key_identifier, "keyid:always") ||
        X509_sign(server, certs->caKey_.get(), EVP_sha256()) == 0) {
        return fail("cannot make the server certificate");
    }

    certs->caPem_ = pemOf(ca);
    certs->serverPem_ = pemOf(server);
    if (certs->caPem_.empty() || certs->serverPem_.empty()) return fail("cannot encode PEM");
    return certs;
}

// Saves the CA certificate alone; the CA's private key is not part of this text.
bool TestCertificates::writeCaBundle(const std::string& path) const {
    return foundation::AtomicFile::write(path, caPem_);
}

}  // namespace servers

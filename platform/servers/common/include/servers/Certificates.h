#pragma once

#include <openssl/x509.h>

#include <memory>
#include <string>

#include "foundation/OpenSsl.h"
#include "servers/Crypto.h"

namespace servers {

using foundation::X509Ptr;

// A certificate authority made for one run and a server certificate it signed for 127.0.0.1 and
// localhost (subject alternative names IP:127.0.0.1 and DNS:localhost). The keys live in memory
// only; the CA's certificate (public) is what a client trusts, written as its "gd_bundle.crt".
// Validity runs from a day before the real time of generation for 30 days: TLS peers check it
// against real time, whatever clock the game runs on.
class TestCertificates {
public:
    // A fresh CA and server certificate; null (and a message in *error) when OpenSSL fails.
    // The name tells certificates of different authorities apart.
    static std::shared_ptr<TestCertificates> generate(const std::string& caName = "Bingo Test CA",
                                                      std::string* error = nullptr);

    const std::string& caPem() const { return caPem_; }
    const std::string& serverCertificatePem() const { return serverPem_; }
    X509* caCertificate() const { return caCert_.get(); }
    X509* serverCertificate() const { return serverCert_.get(); }
    EVP_PKEY* serverKey() const { return serverKey_.get(); }

    // Writes the CA's PEM to path (crash-safe replacement).
    bool writeCaBundle(const std::string& path) const;

private:
    TestCertificates() = default;

    PkeyPtr caKey_;
    X509Ptr caCert_;
    PkeyPtr serverKey_;
    X509Ptr serverCert_;
    std::string caPem_;
    std::string serverPem_;
};

}  // namespace servers

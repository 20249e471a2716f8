// The backend's TLS front: clients trust it only through the CA it generated, and the
// untrusted-certificate fault refuses every handshake until it is switched back.
#include <gtest/gtest.h>

#include "BackendFixture.h"
#include "servers/Certificates.h"

namespace {

using backendtest::BackendTest;
using backendtest::HttpsClient;

// Adds nothing to the base fixture; it gives these tests their own suite name.
class TlsTest : public BackendTest {};

TEST_F(TlsTest, ClientsTrustTheServerOnlyThroughTheGeneratedCa) {
    startServer();
    // The bundle on disk must be exactly the server's CA, since clients are pointed at that file.
    EXPECT_EQ(dir.read("gd_bundle.crt"), server->certificates()->caPem());

    auto trusted = client->get("/info/mobilestart?sync=0&device=0");
    EXPECT_EQ(trusted.code, CURLE_OK);
    EXPECT_EQ(trusted.status, 200);

    // The certificate has to be valid for the name localhost as well, not only for the address in
    // the base URL.
    HttpsClient byName("https://localhost:" + std::to_string(server->port()), config.caBundlePath);
    EXPECT_EQ(byName.get("/info/mobilestart?sync=0&device=0").code, CURLE_OK);

    HttpsClient withoutCa(server->baseUrl(), "");
    EXPECT_EQ(withoutCa.get("/info/mobilestart?sync=0&device=0").code, CURLE_PEER_FAILED_VERIFICATION);

    // A well-formed CA that did not sign this server's certificate must fail just like having
    // none.
    std::string otherCa = dir.write("other.crt", servers::TestCertificates::generate("X")->caPem());
    HttpsClient wrongCa(server->baseUrl(), otherCa);
    EXPECT_EQ(wrongCa.get("/info/mobilestart?sync=0&device=0").code, CURLE_PEER_FAILED_VERIFICATION);
}

TEST_F(TlsTest, UntrustedCertificateFaultFailsVerificationUntilSwitchedBack) {
    startServer();
    server->faults().untrustedCertificate();
    // The client still has the right CA, so the failure comes from the certificate that the server
    // now presents.
    EXPECT_EQ(client->get("/info/mobilestart?sync=0&device=0").code, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_TRUE(server->recorded().empty()) << "no request gets through a refused handshake";
    // The fault is lifted on the running server, and the same client connects again without a
    // restart.
    server->faults().untrustedCertificate(false);
    EXPECT_EQ(client->get("/info/mobilestart?sync=0&device=0").code, CURLE_OK);
}

}  // namespace

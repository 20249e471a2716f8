#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/DownloadManager.h"
#include "engine/testing/EngineTest.h"
#include "servers/backend/BackendServer.h"
#include "testsupport/TempDir.h"

namespace apptest {

// What a download delegate heard, in order.
struct Heard {
    enum Kind { Progress, Complete } kind;
    DownloadableContent* content;
    int value;  // percent or error code
    uint64_t frame;
};

class RecordingDelegate : public DownloadManagerDelegateProtocol {
public:
    void onComplete(DownloadableContent* content, DownloadManager::ErrorCode errorCode) override;
    void onProgress(DownloadableContent* content, int percent) override;
    std::vector<Heard> heard;
    int completions() const;
    // The code of the last completion, or -1.
    int lastCode() const;
};

// The backend stand-in on 127.0.0.1 over HTTPS with the repository's fixtures (room packs, music,
// images) copied into a folder of the test's own, its CA written as the writable folder's
// "gd_bundle.crt" and set as the HTTP client's CA file, the web host pointing at it; a writable
// and a cache folder of the test's own. Downloads run on real threads; the test waits for their
// messages and then runs the frames that hand them out.
class DownloadTest : public engine::testing::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the backend (tests may change config first). SetUp calls it unless startAtSetUp is
    // false.
    void startServer();
    virtual bool startAtSetUp() const { return true; }

    // Runs frames, each after waiting for a message of the download workers, until done() or
    // `limit` of real time has passed. False on time-out.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Until the manager has no pending job.
    bool runUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(20));

    // "https://127.0.0.1:port" + path.
    std::string url(const std::string& path) const;
    // The names in a folder (not "." and ".."), sorted.
    static std::vector<std::string> listFolder(const std::string& path);
    // The fixtures folder the server serves; tests add files to it.
    std::string fixture(const std::string& name, const std::string& bytes);
    static std::string readFile(const std::string& path);

    testsupport::TempDir writable{"download-writable"};
    testsupport::TempDir cache{"download-cache"};
    testsupport::TempDir served{"download-fixtures"};
    servers::backend::BackendConfig config;
    std::unique_ptr<servers::backend::BackendServer> server;
};

// The repository's backend fixtures folder.
std::string repositoryFixtures();

}  // namespace apptest

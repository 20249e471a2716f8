/*
 * Gives download tests a local HTTPS backend and a way to wait for worker threads without fixed
 * sleeps. SetUp prepares the folders and the configuration, startServer brings the server up and
 * points the HTTP client and web host at it, and TearDown undoes these shared settings in a fixed
 * order. runUntil alternates between waiting for a worker's message and running one frame, in
 * which the delegates are called. The recording delegate stamps each call with its frame number,
 * so tests can check order as well as content.
 */
#include "DownloadTestSupport.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "App/testing/DownloadManagerTesting.h"
#include "Web/WebSettings.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "servers/Crypto.h"

namespace apptest {

void RecordingDelegate::onComplete(DownloadableContent* content, DownloadManager::ErrorCode errorCode) {
    // The job is stored as a plain pointer, so recording it does not change the retain counts that
    // tests check.
    heard.push_back({Heard::Complete, content, errorCode, engine::Director::getInstance()->getTotalFrames()});
}

void RecordingDelegate::onProgress(DownloadableContent* content, int percent) {
    heard.push_back({Heard::Progress, content, percent, engine::Director::getInstance()->getTotalFrames()});
}

int RecordingDelegate::completions() const {
    return static_cast<int>(
        std::count_if(heard.begin(), heard.end(), [](const Heard& h) { return h.kind == Heard::Complete; }));
}

int RecordingDelegate::lastCode() const {
    for (auto it = heard.rbegin(); it != heard.rend(); ++it) {
        if (it->kind == Heard::Complete) return it->value;
    }
    return -1;
}

std::string repositoryFixtures() { return BINGO_BACKEND_FIXTURES_DIR; }

std::vector<std::string> DownloadTest::listFolder(const std::string& path) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string DownloadTest::readFile(const std::string& path) {
    // A file that cannot be opened reads as "", so a comparison with non-empty bytes also proves
    // that the file exists.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string DownloadTest::fixture(const std::string& name, const std::string& bytes) {
    return served.write(name, bytes);
}

void DownloadTest::SetUp() {
    EngineTest::SetUp();
    auto* files = engine::EngineFileUtils::getInstance();
    files->setWriteablePathOverride(writable.path() + "/");
    files->setCachePathOverride(cache.path() + "/");
    for (const char* name :
         {"rooms/7.zip", "rooms/8.zip", "music/8.ogg", "images/poster.png", "images/rooms/egypt.png"}) {
        served.write(name, readFile(repositoryFixtures() + "/" + name));
    }
    config.webApiSecret = servers::randomHex(16);
    config.fixturesDir = served.path();
    config.caBundlePath = writable.file("gd_bundle.crt");
    if (startAtSetUp()) startServer();
}

void DownloadTest::startServer() {
    server = std::make_unique<servers::backend::BackendServer>(config);
    // A failed assertion leaves only this function, so a test that goes on without a server fails
    // later.
    ASSERT_TRUE(server->start()) << server->lastError();
    engine::HttpClient::getInstance()->setSSLCAFile(config.caBundlePath);
    kWebServerHost.set(server->hostAndPort());
}

void DownloadTest::TearDown() {
    // The server is null if it was never started. Held replies are released before the teardown,
    // so that no server thread still waits on one when the server is destroyed.
    if (server) server->faults().releaseHangs();
    // The life ends first (the download manager stops its transfers), then the server goes.
    EngineTest::TearDown();
    server.reset();
    kWebServerHost.reset();
    DownloadManagerTesting::failThreadStarts(false);
    engine::EngineFileUtils::getInstance()->clearOverrides();
}

bool DownloadTest::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    DownloadManager* downloads = DownloadManager::getInstance();
    while (!done()) {
        std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
        if (left.count() <= 0) return false;
        // The wait gets only the time that is left, so many short waits cannot add up to more than
        // the limit. It is skipped when a message is already queued.
        if (downloads->waitingMessages() == 0 && !downloads->waitForMessages(1, left.count())) return false;
        // One frame hands out one message, so done() is asked again after each and the run stops
        // on the frame that fulfils it.
        engine::testing::runFrames(1);
    }
    return true;
}

bool DownloadTest::runUntilIdle(std::chrono::milliseconds limit) {
    // With no pending job this is true at once and no frame runs, so the job has to be started
    // first.
    return runUntil([] { return DownloadManager::getInstance()->pendingCount() == 0; }, limit);
}

std::string DownloadTest::url(const std::string& path) const { return server->baseUrl() + path; }

}  // namespace apptest

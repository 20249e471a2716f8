/*
 * Starts the backend as a separate process and checks it from outside, through its exit code, its
 * files and HTTPS requests. Each test launches the program with its output sent to a file in a
 * temporary directory, then waits for it to exit before reading what it left behind. The serving
 * test first polls for the port file, since that is how it learns where to connect, and ends the
 * process with SIGTERM.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "HttpsClient.h"
#include "testsupport/TempDir.h"

namespace {

// The emulator a cross-built program runs under, word by word; nothing for a native build.
std::vector<std::string> emulator() {
    // Splits the setting at '|' and drops empty words, so "qemu|-L||/sys" gives three words and an
    // empty setting gives none. Spaces stay inside a word.
    std::vector<std::string> words;
    const std::string all = BINGO_PROGRAM_EMULATOR;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('|', start);
        if (end == std::string::npos) end = all.size();
        if (end > start) words.push_back(all.substr(start, end - start));
        // After the last word this goes past the end of the text, which ends the loop.
        start = end + 1;
    }
    return words;
}

// Runs the program with arguments, its output going to a file; returns its pid.
pid_t launch(const std::vector<std::string>& programArgs, const std::string& output, const std::string& secret) {
    // The emulator's words come first, so it becomes the program that runs and the real one its
    // argument; with none, the program runs directly.
    std::vector<std::string> args = emulator();
    args.insert(args.end(), programArgs.begin(), programArgs.end());
    pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::freopen(output.c_str(), "w", stdout);
        // Standard error joins the same file, so messages on either stream can be checked. The
        // child leaves with _exit so that it does not run the test process's exit handlers or
        // flush its copied buffers.
        if (!out || dup2(fileno(stdout), 2) < 0) _exit(127);
        // An empty secret removes the variable, so one set in the tester's own environment cannot
        // reach the program.
        if (secret.empty()) {
            unsetenv("BINGO_WEB_API_SECRET");
        } else {
            setenv("BINGO_WEB_API_SECRET", secret.c_str(), 1);
        }
        // The pointers refer to the strings in args, which stay alive until execvp replaces the
        // process; the list must end with a null pointer.
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails.
        _exit(127);
    }
    return pid;
}

// Blocks until the process ends. Death by a signal gives -1, so an expected 0 after SIGTERM means
// the program handled it and exited by itself.
int waitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandaloneBackend, HelpDocumentsTheOptions) {
    testsupport::TempDir dir;
    pid_t pid = launch({BINGO_BACKEND_PROGRAM, "--help"}, dir.file("out.txt"), "");
    ASSERT_EQ(waitExit(pid), 0);
    std::string help = dir.read("out.txt");
    for (const char* option : {"--config", "--port", "--port-file", "--fixtures", "--state", "--ca-bundle",
                               "--secret-file", "BINGO_WEB_API_SECRET", "faults"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

TEST(StandaloneBackend, ServesFromAConfigFileAndStopsOnSigterm) {
    testsupport::TempDir dir;
    // The version 4 comes back below as levelconfigs, which shows that the configured fixtures
    // directory is read.
    dir.write("fixtures/LevelData.xml", "<dataRoot><fileVersion>4</fileVersion></dataRoot>");
    dir.write("config.json", "{\"fixturesDir\": \"" + dir.file("fixtures") +
                                 "\", \"networkTcp\": true, \"faults\": [{\"fault\": "
                                 "\"envelopeStatus\", \"path\": \"/info/notificationupdate\", "
                                 "\"status\": 2}]}");
    pid_t pid = launch({BINGO_BACKEND_PROGRAM, "--config", dir.file("config.json"), "--port-file", dir.file("port"),
                        "--ca-bundle", dir.file("gd_bundle.crt"), "--state", dir.file("players.json")},
                       dir.file("out.txt"), "standalone-secret");
    // Gives the program up to 20 seconds, looking every 20 milliseconds, and stops as soon as the
    // port file has content.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (dir.read("port").empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a process starting up
    }
    std::string port = dir.read("port");
    ASSERT_FALSE(port.empty()) << dir.read("out.txt");
    // The last character of the file is not part of the port number. The check above matters here
    // too, as pop_back needs a non-empty string.
    port.pop_back();

    backendtest::HttpsClient client("https://127.0.0.1:" + port, dir.file("gd_bundle.crt"));
    backendtest::HttpResult start = client.get("/info/mobilestart?sync=0&device=0");
    EXPECT_EQ(start.envelopeStatus(), 0) << start.body;
    EXPECT_NE(start.body.find("\"network_tcp\":true"), std::string::npos);
    EXPECT_NE(start.body.find("\"levelconfigs\":4"), std::string::npos);
    EXPECT_EQ(client.post("/account/create", "playername=X&secret=standalone-secret").envelopeStatus(), 0);
    EXPECT_EQ(client.post("/account/create", "playername=X&secret=other").envelopeStatus(), 3);
    // The 2 is the status set by the fault in config.json.
    EXPECT_EQ(client.post("/info/notificationupdate?enabled=1", "").envelopeStatus(), 2);

    kill(pid, SIGTERM);
    // The state file is read only after the process has ended, so nothing can still be writing it.
    EXPECT_EQ(waitExit(pid), 0);
    EXPECT_NE(dir.read("players.json").find("\"displayname\":\"X\""), std::string::npos);
    EXPECT_EQ(dir.read("out.txt").find("standalone-secret"), std::string::npos) << "the secret is never printed";
}

TEST(StandaloneBackend, RefusesToStartWithoutASecret) {
    testsupport::TempDir dir;
    pid_t pid = launch({BINGO_BACKEND_PROGRAM, "--port", "0"}, dir.file("out.txt"), "");
    // The code must be exactly 1; a program that could not be launched natively would give 127.
    EXPECT_EQ(waitExit(pid), 1);
    EXPECT_NE(dir.read("out.txt").find("secret"), std::string::npos);
}

}  // namespace

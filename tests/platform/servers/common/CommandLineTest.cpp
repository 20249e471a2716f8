// The standalone servers' option reader (both programs use it).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servers/Program.h"

namespace {

// The outcome of one scan. An exitCode of -1 means the program should carry on, 0 that help was
// asked for and 2 that the arguments were wrong.
struct Parsed {
    int exitCode = -1;
    std::string config, port;
    bool verbose = false;
};

Parsed parse(std::vector<std::string> args) {
    Parsed out;
    servers::CommandLine options("bingo-test", "Usage: bingo-test [options]\n");
    options.value("--config", out.config).value("--port", out.port).flag("--verbose", out.verbose);
    // argv[0] is the program's name, as in main(). It is inserted before the pointers are
    // collected, since inserting can move the strings they point to.
    args.insert(args.begin(), "bingo-test");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // argv ends with a null pointer that the count passed to parse() leaves out.
    argv.push_back(nullptr);
    // Captures the usage and error texts so they stay out of the test output. Both captures have
    // to be ended below, or the next call could not start its own.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    out.exitCode = options.parse(static_cast<int>(args.size()), argv.data());
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return out;
}

TEST(CommandLine, ReadsValuesAndFlagsInEitherForm) {
    const Parsed p = parse({"--config", "a.json", "--verbose", "--port=5055"});
    EXPECT_EQ(p.exitCode, -1);
    EXPECT_EQ(p.config, "a.json");
    EXPECT_EQ(p.port, "5055");
    EXPECT_TRUE(p.verbose);

    const Parsed again = parse({"--port", "1"});  // a second scan in the same process starts afresh
    EXPECT_EQ(again.exitCode, -1);
    EXPECT_EQ(again.port, "1");
    EXPECT_FALSE(again.verbose);
}

// Help wins with 0 even after a valid option, and an empty command line is no error.
TEST(CommandLine, ExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{"-h"}, 0},
        {{"--port", "1", "--help"}, 0},
        {{"--bogus"}, 2},
        {{"--port"}, 2},         // the value is missing
        {{"--verbose=yes"}, 2},  // a flag takes no value
        {{"stray"}, 2},          // not an option
        {{"--port", "1", "stray"}, 2},
        {{}, -1},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(parse(c.args).exitCode, c.exitCode) << shown;
    }
}

}  // namespace

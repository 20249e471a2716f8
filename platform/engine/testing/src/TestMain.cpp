// The main of test programs that use the engine: every test starts from a fresh process state.
// After each test the autorelease pool is drained and engine::Lifecycle::shutdown() tears down
// every singleton the test created (the director, caches, HTTP client and its worker, the
// system's managers and tables), so the cases of one program can share a process.
#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/Singleton.h"
#include "engine/testing/EngineTesting.h"

namespace {

class FreshLifePerTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::testing::endLife(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLifePerTest());
    return RUN_ALL_TESTS();
}

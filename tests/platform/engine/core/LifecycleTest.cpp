/*
 * Checks how lazily built singletons are registered, torn down in reverse order of completion and
 * built anew after a shutdown. Each sample type writes to a shared event list in its destructor,
 * so the order of teardown can be compared as text. The singletons are file-wide and shared by the
 * tests, so the fixture shuts everything down around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Object.h"
#include "engine/Singleton.h"

namespace {

using namespace engine;

// A function-local static is built on first use, so the list exists whenever a destructor writes
// to it, and no shutdown resets it.
std::vector<std::string>& events() {
    static std::vector<std::string> list;
    return list;
}

struct Plain {
    ~Plain() { events().push_back("~Plain"); }
    int value = 7;
};
Singleton<Plain> gPlain("Plain");

struct Counted : Object {
    ~Counted() override { events().push_back("~Counted"); }
};
Singleton<Counted> gCounted("Counted");

// Built from inside another instance's construction: it is complete (and registered) first, so
// it is torn down after the one that asked for it.
struct Inner {
    ~Inner() { events().push_back("~Inner"); }
};
Singleton<Inner> gInner("Inner");
struct Outer {
    Outer() { gInner.get(); }
    ~Outer() { events().push_back("~Outer"); }
};
Singleton<Outer> gOuter("Outer");

// Asks for another singleton while being torn down.
struct Late {
    ~Late() { events().push_back("~Late"); }
};
Singleton<Late> gLate("Late");
struct AsksInDestructor {
    ~AsksInDestructor() {
        events().push_back("~AsksInDestructor");
        gLate.get();
    }
};
Singleton<AsksInDestructor> gAsks("AsksInDestructor");

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the clear: destroying leftover instances writes events that would
        // otherwise show up in the next test.
        Lifecycle::shutdown();
        events().clear();
    }
    void TearDown() override { Lifecycle::shutdown(); }
};

TEST_F(LifecycleTest, CreatedOnFirstUseOnceAndTornDownInReverseOrder) {
    EXPECT_EQ(gPlain.peek(), nullptr);
    Plain* plain = gPlain.get();
    EXPECT_EQ(gPlain.get(), plain);
    gCounted.get();
    gOuter.get();
    // Outer was asked for and Inner was not, yet Inner comes first because it was completed inside
    // Outer's constructor.
    EXPECT_EQ(Lifecycle::live(), (std::vector<std::string>{"Plain", "Counted", "Inner", "Outer"}));

    const unsigned generation = Lifecycle::generation();
    Lifecycle::shutdown();
    EXPECT_EQ(events(), (std::vector<std::string>{"~Outer", "~Inner", "~Counted", "~Plain"}));
    EXPECT_EQ(gPlain.peek(), nullptr);
    EXPECT_TRUE(Lifecycle::live().empty());
    EXPECT_EQ(Lifecycle::generation(), generation + 1);

    gPlain.get()->value = 8;  // a fresh instance after the shutdown
    Lifecycle::shutdown();
    // The 8 went with the old instance; 7 is the initial value of a newly built one.
    EXPECT_EQ(gPlain.get()->value, 7);
}

TEST_F(LifecycleTest, InitSeesItsOwnInstanceAndShutdownHooksRunInOrder) {
    Plain* seen = nullptr;
    gPlain.get([&](Plain* p) {
        // A get from inside the init callback has to return the instance being set up, without
        // blocking or building a second one.
        seen = gPlain.get();
        (void)p;
    });
    EXPECT_EQ(seen, gPlain.peek());
    // A hook takes its place in the same order as the instances. Registered after Plain and before
    // Counted, it runs between their destructors.
    Lifecycle::atShutdown("hook", [] { events().push_back("hook"); });
    gCounted.get();
    Lifecycle::shutdown();
    EXPECT_EQ(events(), (std::vector<std::string>{"~Counted", "hook", "~Plain"}));
}

TEST_F(LifecycleTest, InstanceCreatedByATeardownGoesInTheSameShutdown) {
    gAsks.get();
    // Late comes into being while the shutdown is already under way, so the shutdown has to go on
    // until nothing is left, not just work through the entries it started with.
    Lifecycle::shutdown();
    EXPECT_EQ(events(), (std::vector<std::string>{"~AsksInDestructor", "~Late"}));
    EXPECT_EQ(gLate.peek(), nullptr);
}

TEST_F(LifecycleTest, DestroyNowDropsTheInstanceAndItsEntry) {
    gPlain.get();
    gCounted.get();
    gPlain.destroy();
    EXPECT_EQ(Lifecycle::live(), (std::vector<std::string>{"Counted"}));
    // The new instance is registered behind Counted, so it goes first at the shutdown. That
    // explains the two ~Plain entries in a row: one from destroy, one from here.
    gPlain.get();
    Lifecycle::shutdown();
    EXPECT_EQ(events(), (std::vector<std::string>{"~Plain", "~Plain", "~Counted"}));
}

TEST_F(LifecycleTest, FirstUseFromSeveralThreadsBuildsOneInstance) {
    std::vector<Plain*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes to its own slot of a vector that never grows, so the results need no
    // lock. The index is captured by value because the loop goes on changing it.
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = gPlain.get(); });
    for (auto& t : threads) t.join();
    for (Plain* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(Lifecycle::live().size(), 1u);
}

}  // namespace

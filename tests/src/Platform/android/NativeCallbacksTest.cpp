// The table of native callbacks waiting for the Java side, without a VM: the answers come from
// several threads at once as the VM's threads would bring them, and ThreadSanitizer (this suite
// is THREADED) sees every access of ours, which it cannot when the VM's frames are on the stack.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "Platform/android/NativeCallbacks.h"

namespace {

// What a bridge keeps for an answer: the function to call and its user data.
struct Waiting {
    void (*call)(void* userData, int answer) = nullptr;
    void* userData = nullptr;
};

// Another kind of callback, which an id of a Waiting never answers.
struct OtherKind {
    int value = 0;
};

struct Counter {
    std::atomic<int> calls{0};
    std::atomic<int> lastAnswer{-1};
};

void countAnswer(void* userData, int answer) {
    auto* counter = static_cast<Counter*>(userData);
    counter->lastAnswer.store(answer);
    counter->calls.fetch_add(1);
}

// Answers id as a bridge does: takes the record and calls it, or calls nothing.
bool answer(jlong id, int value, jlong check = 0) {
    Waiting waiting;
    if (!NativeCallbacks::take(id, waiting, check)) return false;
    waiting.call(waiting.userData, value);
    return true;
}

TEST(NativeCallbacksTest, AnIdIsAnsweredOnceAndNothingElseCallsAnything) {
    const size_t before = NativeCallbacks::pending();
    Counter counter;
    const jlong id = NativeCallbacks::add(Waiting{countAnswer, &counter});
    jlong check = 0;
    const jlong checked = NativeCallbacks::add(Waiting{countAnswer, &counter}, &check);
    ASSERT_NE(id, 0);
    ASSERT_NE(check, 0);
    EXPECT_NE(id, checked);
    EXPECT_EQ(NativeCallbacks::pending(), before + 2);

    struct Case {
        const char* what;
        jlong id;
        jlong check;
    };
    const Case refused[] = {
        {"0", 0, 0},
        {"an id never given out", checked + 1000, 0},
        {"a checked id without its check value", checked, 0},
        {"a checked id with another check value", checked, check ^ 2},
        {"an unchecked id with a check value", id, check},
    };
    for (const Case& c : refused) EXPECT_FALSE(answer(c.id, 1, c.check)) << c.what;
    OtherKind other;
    EXPECT_FALSE(NativeCallbacks::take(id, other)) << "an id of another kind of callback";
    EXPECT_EQ(counter.calls.load(), 0);
    EXPECT_EQ(NativeCallbacks::pending(), before + 2) << "refused answers keep the records";

    EXPECT_TRUE(answer(id, 7));
    EXPECT_TRUE(answer(checked, 8, check));
    EXPECT_EQ(counter.calls.load(), 2);
    EXPECT_EQ(counter.lastAnswer.load(), 8);
    EXPECT_FALSE(answer(id, 9)) << "answered already";
    EXPECT_FALSE(answer(checked, 9, check)) << "answered already";
    EXPECT_EQ(counter.calls.load(), 2);
    EXPECT_EQ(NativeCallbacks::pending(), before);
}

// Bridges register from several threads while answers (each id twice, and ids that do not exist)
// arrive on others: every callback is called exactly once, with its own user data.
TEST(NativeCallbacksTest, RegisteringAndAnsweringFromManyThreadsCallsEachCallbackOnce) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    const size_t before = NativeCallbacks::pending();
    std::vector<Counter> counters(kThreads * kPerThread);
    std::vector<std::atomic<jlong>> ids(counters.size());
    std::vector<std::atomic<jlong>> checks(counters.size());
    for (auto& id : ids) id.store(0);
    std::atomic<int> refusedCalled{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const size_t n = static_cast<size_t>(t * kPerThread + i);
                jlong check = 0;
                const bool withCheck = (i % 2) == 0;
                const jlong id = NativeCallbacks::add(Waiting{countAnswer, &counters[n]}, withCheck ? &check : nullptr);
                checks[n].store(check);
                ids[n].store(id);
            }
        });
    }
    // Two answering threads per range, walking it from either end, plus a thread of stray ids.
    for (int t = 0; t < kThreads; ++t) {
        for (int direction = 0; direction < 2; ++direction) {
            threads.emplace_back([&, t, direction] {
                const size_t first = static_cast<size_t>(t * kPerThread);
                for (int done = 0; done < kPerThread;) {
                    done = 0;
                    for (int k = 0; k < kPerThread; ++k) {
                        const size_t n = first + static_cast<size_t>(direction ? kPerThread - 1 - k : k);
                        const jlong id = ids[n].load();
                        if (id == 0) continue;  // not registered yet
                        ++done;
                        answer(id, static_cast<int>(n), checks[n].load());
                    }
                }
            });
        }
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) {
            Waiting waiting;
            if (NativeCallbacks::take(static_cast<jlong>(i), waiting)) refusedCalled.fetch_add(1);
            OtherKind other;
            if (NativeCallbacks::take(ids[static_cast<size_t>(i) % ids.size()].load(), other))
                refusedCalled.fetch_add(1);
        }
    });
    for (std::thread& thread : threads) thread.join();

    std::set<jlong> distinct;
    for (size_t n = 0; n < counters.size(); ++n) {
        EXPECT_EQ(counters[n].calls.load(), 1) << "callback " << n;
        EXPECT_EQ(counters[n].lastAnswer.load(), static_cast<int>(n)) << "callback " << n;
        distinct.insert(ids[n].load());
    }
    EXPECT_EQ(distinct.size(), counters.size()) << "ids are not reused";
    EXPECT_EQ(distinct.count(0), 0u);
    EXPECT_EQ(refusedCalled.load(), 0);
    EXPECT_EQ(NativeCallbacks::pending(), before);
}

}  // namespace

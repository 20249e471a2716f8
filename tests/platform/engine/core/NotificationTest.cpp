/*
 * Checks how NotificationCenter delivers a post: in registration order, filtered by name and by
 * object, and unharmed by observers that come, go or die while the post is under way. An Observer
 * appends its name to a call list owned by the test and may then run a hook that changes the
 * registrations. The center is shared by all these tests, so observers unregister themselves on
 * destruction and leave nothing behind for the next test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/NotificationCenter.h"
#include "engine/Values.h"

namespace {

using namespace engine;

struct Observer : Object {
    std::string name;
    // Borrowed from the test, which declares the list before its observers so that it outlives
    // them.
    std::vector<std::string>* calls = nullptr;
    std::function<void()> onCall;
    Object* lastObject = nullptr;

    explicit Observer(std::string n, std::vector<std::string>* log) : name(std::move(n)), calls(log) {}
    // The center does not keep an observer alive, so a registration left in place would point at a
    // destroyed object in a later post.
    ~Observer() override { NotificationCenter::getInstance()->removeAllObservers(this); }
    void received(Object* object) {
        lastObject = object;
        calls->push_back(name);
        // Runs after the name is recorded, so a call counts even when the hook removes this
        // observer.
        if (onCall) onCall();
    }
};

TEST(NotificationCenterTest, ObserversRunInRegistrationOrderOnce) {
    auto* center = NotificationCenter::getInstance();
    std::vector<std::string> calls;
    Observer a("a", &calls), b("b", &calls), c("c", &calls);
    center->addObserver(&b, handler(&Observer::received), "Ping", nullptr);
    center->addObserver(&a, handler(&Observer::received), "Ping", nullptr);
    center->addObserver(&c, handler(&Observer::received), "Other", nullptr);
    center->addObserver(&b, handler(&Observer::received), "Ping", nullptr);  // ignored
    Integer* payload = Integer::create(5);
    center->postNotification("Ping", payload);
    // b was registered first and so runs before a. Its repeated registration adds no second call,
    // and c listens for another name.
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(a.lastObject, payload);

    center->removeObserver(&b, "Ping");
    calls.clear();
    center->postNotification("Ping");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    AutoreleasePool::current()->drain();
}

TEST(NotificationCenterTest, RemovalAndAdditionDuringAPost) {
    auto* center = NotificationCenter::getInstance();
    std::vector<std::string> calls;
    Observer a("a", &calls), c("c", &calls), late("late", &calls);
    auto* b = new Observer("b", &calls);
    // a removes b (and destroys it) and registers a newcomer; neither runs in this post.
    a.onCall = [&] {
        // Gives up the only reference, so b's destructor unregisters it while the center is still
        // walking its observers.
        b->release();
        center->addObserver(&late, handler(&Observer::received), "Ping", nullptr);
    };
    center->addObserver(&a, handler(&Observer::received), "Ping", nullptr);
    center->addObserver(b, handler(&Observer::received), "Ping", nullptr);
    center->addObserver(&c, handler(&Observer::received), "Ping", nullptr);
    center->postNotification("Ping");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));

    // b is gone by now, so the hook must not run a second time and release it again.
    a.onCall = nullptr;
    calls.clear();
    center->postNotification("Ping");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "late"}));
}

TEST(NotificationCenterTest, ObserverRemovingItselfDuringThePost) {
    auto* center = NotificationCenter::getInstance();
    std::vector<std::string> calls;
    Observer a("a", &calls), b("b", &calls);
    a.onCall = [&] { center->removeObserver(&a, "Ping"); };
    center->addObserver(&a, handler(&Observer::received), "Ping", nullptr);
    center->addObserver(&b, handler(&Observer::received), "Ping", nullptr);
    center->postNotification("Ping");
    center->postNotification("Ping");
    // The first post reaches a, which removes itself, and still goes on to b. The second reaches b
    // alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "b"}));
}

TEST(NotificationCenterTest, ObjectFilter) {
    auto* center = NotificationCenter::getInstance();
    std::vector<std::string> calls;
    Observer any("any", &calls), onlyX("x", &calls);
    Integer* x = Integer::create(1);
    Integer* y = Integer::create(2);
    // A null object matches any posted object, while the registration below wants x: posting y
    // reaches one observer, posting x both.
    center->addObserver(&any, handler(&Observer::received), "Ping", nullptr);
    center->addObserver(&onlyX, handler(&Observer::received), "Ping", x);
    center->postNotification("Ping", y);
    EXPECT_EQ(calls, (std::vector<std::string>{"any"}));
    calls.clear();
    center->postNotification("Ping", x);
    EXPECT_EQ(calls, (std::vector<std::string>{"any", "x"}));
    AutoreleasePool::current()->drain();
}

}  // namespace

/*
 * Checks who owns an object at each step by reading retainCount() and a static count of live
 * instances. Objects start in one of two ways: autoreleased, so the pool owns the first reference
 * until it drains, or straight from new, so the test must adopt that reference. The expected
 * counts follow from that choice plus one for each live handle. The fixture zeroes the live count
 * before each test, so the totals are those of one test.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/Node.h"
#include "engine/RefPtr.h"
#include "engine/standin/Create.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;

// Counts live instances so lifetimes are checked without touching freed memory.
struct Counted : Object {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    static Counted* create() { return createAutoreleased(new Counted(), true); }
};
int Counted::alive = 0;

struct Derived : Counted {};

class RefPtrTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Counted::alive = 0;
    }
};

TEST_F(RefPtrTest, CopyRetainsResetAndDestructionRelease) {
    Counted* raw = Counted::create();
    {
        // The pool holds one reference and the handle adds its own, so the count is 2. The copy
        // into b makes it 3 and reset() takes it back to 2.
        RefPtr<Counted> a = raw;
        EXPECT_EQ(raw->retainCount(), 2u);
        RefPtr<Counted> b = a;
        EXPECT_EQ(raw->retainCount(), 3u);
        b.reset();
        EXPECT_EQ(raw->retainCount(), 2u);
        EXPECT_EQ(b.get(), nullptr);
    }
    EXPECT_EQ(raw->retainCount(), 1u);  // the pool's reference is left
    AutoreleasePool::current()->drain();
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(RefPtrTest, HandleKeepsAnAutoreleasedObjectPastTheFrame) {
    RefPtr<Counted> kept = Counted::create();
    // Running a frame gives up the pool's reference, so the count falls from 2 to 1 and the handle
    // alone decides the lifetime.
    engine::testing::runFrames(1);
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(kept->retainCount(), 1u);
    kept = nullptr;
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(RefPtrTest, AdoptTakesTheFreshReferenceWithoutRetaining) {
    {
        auto fresh = RefPtr<Counted>::adopt(new Counted());
        EXPECT_EQ(fresh->retainCount(), 1u);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(RefPtrTest, MoveLeavesTheCountAndEmptiesTheSource) {
    auto a = RefPtr<Counted>::adopt(new Counted());
    Counted* raw = a.get();
    RefPtr<Counted> b = std::move(a);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(raw->retainCount(), 1u);
    RefPtr<Counted> c;
    c = std::move(b);
    EXPECT_EQ(raw->retainCount(), 1u);
    // The first object is still held by c, so this second one brings the live count to 2.
    RefPtr<Counted> base = RefPtr<Derived>::adopt(new Derived());  // converting move
    EXPECT_EQ(base->retainCount(), 1u);
    EXPECT_EQ(Counted::alive, 2);
}

TEST_F(RefPtrTest, AssigningTheObjectOnlyTheHandleKeepsIsSafe) {
    auto a = RefPtr<Counted>::adopt(new Counted());
    a = a.get();  // retain before release: the object survives
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(a->retainCount(), 1u);
    RefPtr<Counted>& same = a;
    a = same;  // self-copy
    EXPECT_EQ(a->retainCount(), 1u);
}

TEST_F(RefPtrTest, DetachHandsTheReferenceToTheCaller) {
    auto a = RefPtr<Counted>::adopt(new Counted());
    Counted* raw = a.detach();
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(Counted::alive, 1);
    // detach() gave the reference away without releasing it, so without this call the object would
    // leak.
    raw->release();
    EXPECT_EQ(Counted::alive, 0);
}

// A callback that drops the last other reference to its caller: the guard keeps it for the call.
struct SelfRemover : Counted {
    RefPtr<Counted>* owner = nullptr;
    bool finished = false;
    void fire() {
        // Without the guard, reset() would destroy this object and the write to finished would
        // land in freed memory.
        KeepAlive guard(this);
        owner->reset();   // the owner lets go while we still run
        finished = true;  // touching ourselves is fine (ASan checks it)
    }
};

TEST_F(RefPtrTest, KeepAliveHoldsTheObjectForTheLengthOfTheCall) {
    auto* remover = new SelfRemover();
    RefPtr<Counted> owner = RefPtr<Counted>::adopt(remover);
    remover->owner = &owner;
    remover->fire();
    EXPECT_EQ(owner.get(), nullptr);
    EXPECT_EQ(Counted::alive, 0);  // gone once the guard ended
}

TEST_F(RefPtrTest, SnapshotKeepsChildrenAliveWhileTheTreeChanges) {
    RefPtr<Node> parent = Node::create();
    for (int i = 0; i < 3; ++i) parent->addChild(Node::create());
    // Drops the pool's references, so that each child is owned by its parent alone and the exact
    // count of 1 below can be expected.
    AutoreleasePool::current()->drain();
    auto children = retainedSnapshot<Node>(parent->getChildren());
    parent->removeAllChildren();
    ASSERT_EQ(children.size(), 3u);
    for (const auto& child : children) {
        EXPECT_EQ(child->retainCount(), 1u);
        EXPECT_EQ(child->getParent(), nullptr);
    }
}

}  // namespace

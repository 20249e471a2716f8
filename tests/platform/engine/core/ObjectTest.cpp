/*
 * Checks the memory model under the engine's objects: retain counts and the autorelease pool,
 * containers that hold references to their members, string conversion, and the per-thread reuse of
 * freed memory. Lifetimes are judged from counters kept by constructors and destructors, so no
 * test has to look into an object that may be gone. Tests on the Lifetime fixture end frames to
 * drain the pool, whereas several plain tests drain it by hand. The last group moves objects
 * between threads and fills them with marks to show that blocks are neither shared nor hoarded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Director.h"
#include "engine/Set.h"
#include "engine/Values.h"
#include "engine/standin/Create.h"
#include "engine/standin/LiveObjects.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTesting.h"
#include "testsupport/ManualClockFixture.h"

namespace {

using namespace engine;

// Counts live instances so lifetimes can be checked without touching freed memory.
struct Probe : Object {
    // A plain int, not atomic: tests that create or release probes on another thread join it
    // before reading the count.
    static int alive;
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    static Probe* create() { return createAutoreleased(new Probe(), true); }
};
int Probe::alive = 0;

struct FailingInit : Object {
    // Counted in a static because create returns null on failure, leaving no object to ask.
    static int destroyed;
    ~FailingInit() override { ++destroyed; }
    bool init() { return false; }
    ENGINE_CREATE_FUNC(FailingInit)
};
int FailingInit::destroyed = 0;

class Lifetime : public testsupport::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // Tests compare against absolute counts, so each one starts from zero whatever earlier
        // tests left in the counter.
        Probe::alive = 0;
    }
};

TEST_F(Lifetime, AutoreleasedObjectLivesUntilTheEndOfItsFrame) {
    Probe* p = Probe::create();
    EXPECT_EQ(p->retainCount(), 1u);
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_TRUE(AutoreleasePool::current()->contains(p));

    Director::getInstance()->drawScene();  // a pass without the drain keeps it
    EXPECT_EQ(Probe::alive, 1);
    engine::testing::runFrames(1);  // the frame ends with the drain
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(Lifetime, RetainedObjectOutlivesTheDrainAndDiesOnLastRelease) {
    Probe* p = Probe::create();
    p->retain();
    engine::testing::runFrames(1);
    EXPECT_EQ(Probe::alive, 1);
    // The count was 2, one for the pool and one for the test. The drain took the pool's.
    EXPECT_EQ(p->retainCount(), 1u);
    p->release();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(Lifetime, AutoreleasedTwiceIsReleasedTwice) {
    Probe* p = Probe::create();
    p->retain();
    // autorelease leaves the count alone and adds a second pool entry for the same object. The
    // count of 2 therefore meets two releases in one drain.
    p->autorelease();
    EXPECT_EQ(p->retainCount(), 2u);
    AutoreleasePool::current()->drain();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(Lifetime, ObjectsAutoreleasedWhileDrainingAreDrainedToo) {
    struct Chain : Object {
        // Puts a new object into the pool while the pool is being drained.
        ~Chain() override { Probe::create(); }
    };
    (new Chain())->autorelease();
    // The drain has to go on until the pool is empty. Working through just the entries present at
    // the start would leave the new probe alive.
    AutoreleasePool::current()->drain();
    EXPECT_EQ(Probe::alive, 0);
    EXPECT_EQ(AutoreleasePool::current()->size(), 0u);
}

TEST_F(Lifetime, FailedInitDeletesAndReturnsNull) {
    FailingInit::destroyed = 0;
    EXPECT_EQ(FailingInit::create(), nullptr);
    EXPECT_EQ(FailingInit::destroyed, 1);
}

TEST_F(Lifetime, TheLiveCountFollowsEveryObjectToItsDestruction) {
    engine::testing::runFrames(1);  // the director and what a frame sets up
    // Taken after a frame, so objects set up lazily by the first frame are already in the
    // baseline.
    const long before = liveObjectCount();
    Array* array = Array::create();
    array->addObject(Probe::create());
    array->addObject(String::create("kept by the array"));
    Object* handedOver = new Probe();
    // The four are the array, the probe in it, the string and the handed-over probe. That last one
    // never enters the pool, which is why it alone survives the frame.
    EXPECT_EQ(liveObjectCount(), before + 4);
    engine::testing::runFrames(1);  // the pool lets go of the array and, with it, its members
    EXPECT_EQ(liveObjectCount(), before + 1);
    // Released on another thread and read on this one: the live count covers the whole process,
    // not one thread.
    std::thread([handedOver] { handedOver->release(); }).join();
    EXPECT_EQ(liveObjectCount(), before);
}

TEST_F(Lifetime, ContainersRetainTheirMembersAndReleaseThemOnRemoval) {
    Array* array = Array::create();
    Dictionary* dict = Dictionary::create();
    Set* set = Set::create();
    // The containers must survive the frame below. Their members are not retained by the test, so
    // after the drain they live on container references alone.
    array->retain();
    dict->retain();
    set->retain();
    Probe* a = Probe::create();
    Probe* b = Probe::create();
    Probe* c = Probe::create();
    array->addObject(a);
    dict->setObject(b, "b");
    set->addObject(c);
    set->addObject(c);  // a set holds a member once
    EXPECT_EQ(set->count(), 1u);
    engine::testing::runFrames(1);
    EXPECT_EQ(Probe::alive, 3);

    array->removeObject(a);
    dict->setObject(c, "b");  // replacing releases the old value
    // a died with its removal and b when its key was reassigned. c is left, held by both the set
    // and the dictionary.
    EXPECT_EQ(Probe::alive, 1);
    set->removeObject(c);
    EXPECT_EQ(Probe::alive, 1);  // still in the dictionary
    // Destroying the dictionary releases its members, and c has no other holder by now.
    dict->release();
    EXPECT_EQ(Probe::alive, 0);
    array->release();
    set->release();
}

// A member released by its container looks at the container from its destructor: it must find it
// consistent and no longer holding the member (the handle goes only once the entry is out).
TEST_F(Lifetime, ContainersReleaseAMemberOnlyOnceItIsOut) {
    struct Watcher : Object {
        // Called from the destructor without a check, so it must be set before the last reference
        // goes.
        std::function<void(const Object*)> onDestroy;
        ~Watcher() override { onDestroy(this); }
    };
    Array* array = Array::create();
    Dictionary* dict = Dictionary::create();
    Set* set = Set::create();
    // One way of losing a member: add puts the watcher in, drop makes the container let go of it,
    // and holds and count are evaluated inside the watcher's destructor. Each count is written so
    // that 0 is the right answer at that moment.
    struct Case {
        const char* name;
        std::function<void(Object*)> add;
        std::function<void(Object*)> drop;
        std::function<bool(const Object*)> holds;
        std::function<unsigned()> count;
    };
    // Found by walking, since lookups go by key. That also makes the destructor iterate over the
    // dictionary in the middle of its change.
    auto holdsInDict = [dict](const Object* o) {
        for (const DictElement& e : *dict)
            if (e.getObject() == o) return true;
        return false;
    };
    // In the array remove and replace cases one other member is rightly present when the watcher
    // dies, the filler or the replacement, hence count() - 1. The dictionary replace case expects
    // a plain 0: the old entry is out and the new one not yet in.
    const Case cases[] = {
        // A member after it, so the removal moves the rest of the list up.
        {"array remove",
         [&](Object* o) {
             array->addObject(o);
             array->addObject(Integer::create(7));
         },
         [&](Object* o) { array->removeObject(o); }, [&](const Object* o) { return array->containsObject(o); },
         [&] { return array->count() - 1; }},
        {"array replace", [&](Object* o) { array->addObject(o); },
         [&](Object*) { array->replaceObjectAtIndex(array->count() - 1, Integer::create(0)); },
         [&](const Object* o) { return array->containsObject(o); }, [&] { return array->count() - 1; }},
        {"array clear",
         [&](Object* o) {
             array->addObject(o);
             // Clearing must empty the whole list before the first release. If members were let go
             // one at a time, the watcher would still see this filler and count 1.
             array->addObject(Integer::create(7));
         },
         [&](Object*) { array->removeAllObjects(); }, [&](const Object* o) { return array->containsObject(o); },
         [&] { return array->count(); }},
        {"dictionary remove", [&](Object* o) { dict->setObject(o, "k"); },
         [&](Object*) { dict->removeObjectForKey("k"); }, holdsInDict, [&] { return dict->count(); }},
        {"dictionary replace", [&](Object* o) { dict->setObject(o, "k"); },
         [&](Object*) { dict->setObject(Integer::create(0), "k"); }, holdsInDict, [&] { return dict->count(); }},
        {"dictionary clear", [&](Object* o) { dict->setObject(o, "k"); }, [&](Object*) { dict->removeAllObjects(); },
         holdsInDict, [&] { return dict->count(); }},
        {"set remove", [&](Object* o) { set->addObject(o); }, [&](Object* o) { set->removeObject(o); },
         [&](const Object* o) { return set->containsObject(o); }, [&] { return set->count(); }},
        {"set clear", [&](Object* o) { set->addObject(o); }, [&](Object*) { set->removeAllObjects(); },
         [&](const Object* o) { return set->containsObject(o); }, [&] { return set->count(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fillers and replacements from the previous case would otherwise add to this case's
        // counts.
        array->removeAllObjects();
        dict->removeAllObjects();
        set->removeAllObjects();
        // The starting values are the opposite of what is expected, so a watcher that is never
        // destroyed cannot pass.
        bool destroyed = false, heldWhenDestroyed = true;
        unsigned countWhenDestroyed = 99;
        auto* w = new Watcher();
        w->onDestroy = [&](const Object* self) {
            destroyed = true;
            heldWhenDestroyed = c.holds(self);
            countWhenDestroyed = c.count();
        };
        c.add(w);
        w->release();  // the container's reference is the only one
        // Destroys the watcher, so w must not be used after this line.
        c.drop(w);
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(heldWhenDestroyed);
        EXPECT_EQ(countWhenDestroyed, 0u);
    }
}

TEST(ArrayTest, KeepsOrderAndAnswersBadIndexesWithoutCrashing) {
    Array* array = Array::create();
    Integer* one = Integer::create(1);
    Integer* two = Integer::create(2);
    Integer* three = Integer::create(3);
    array->addObject(one);
    array->addObject(three);
    // Inserting at index 1 pushes three from index 1 to 2.
    array->insertObject(two, 1);
    ASSERT_EQ(array->count(), 3u);
    std::vector<int> values;
    for (Object* o : *array) values.push_back(static_cast<Integer*>(o)->getValue());
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(array->indexOfObject(three), 2);
    EXPECT_EQ(array->indexOfObject(Integer::create(9)), -1);
    EXPECT_EQ(array->lastObject(), three);

    // Valid indexes are 0 to 2 here. Each of the four calls below uses one beyond that, and has to
    // leave the array unchanged and log a single line.
    LogCapture capture;
    EXPECT_EQ(array->objectAtIndex(3), nullptr);
    array->removeObjectAtIndex(7);
    array->insertObject(one, 9);
    array->replaceObjectAtIndex(5, one);
    EXPECT_EQ(array->count(), 3u);
    EXPECT_EQ(capture.count(), 4u);  // one line each

    // three now sits at both index 0 and index 2, since an array may hold an object twice.
    // Removing index 0 takes out that one entry and moves two to the front.
    array->replaceObjectAtIndex(0, three);
    array->removeObjectAtIndex(0);
    EXPECT_EQ(array->objectAtIndex(0), two);
    // No frame runs in this test, so the pool is drained by hand to keep its objects from
    // lingering into later tests.
    AutoreleasePool::current()->drain();
}

// The array keeps handles but walks as raw pointers: forwards, backwards, by search and by index.
TEST(ArrayTest, WalksItsObjectsAsRawPointers) {
    // The null pointer ends the argument list and is not stored.
    Array* array = Array::create(Integer::create(1), Integer::create(2), Integer::create(3), nullptr);
    Object* second = array->objectAtIndex(1);
    EXPECT_EQ(std::find(array->begin(), array->end(), second) - array->begin(), 1);
    std::vector<int> backwards;
    const auto items = array->data();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        backwards.push_back(static_cast<Integer*>(*it)->getValue());
    EXPECT_EQ(backwards, (std::vector<int>{3, 2, 1}));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1], second);
    array->removeObjectAtIndex(0);
    EXPECT_EQ(items.size(), 2u);  // a live view, not a copy
    EXPECT_EQ(items[0], second);
    for (auto* o : *array) EXPECT_NE(o, nullptr);
    AutoreleasePool::current()->drain();
}

TEST(DictionaryTest, ReplacedKeyMovesToTheEnd) {
    Dictionary* dict = Dictionary::create();
    dict->setObject(Integer::create(1), "a");
    dict->setObject(Integer::create(2), "b");
    dict->setObject(Integer::create(3), "c");
    // Setting a key that exists takes the old entry out and appends a new one, so the walk goes
    // from a, b, c to b, c, a.
    dict->setObject(Integer::create(4), "a");
    std::vector<std::string> keys;
    for (const DictElement& e : *dict) keys.push_back(e.getStrKey());
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(static_cast<Integer*>(dict->objectForKey("a"))->getValue(), 4);

    // Keys are listed in walk order, and text keys come back as String objects.
    Array* all = dict->allKeys();
    ASSERT_EQ(all->count(), 3u);
    EXPECT_STREQ(static_cast<String*>(all->objectAtIndex(2))->getCString(), "a");

    dict->removeObjectForKey("b");
    EXPECT_EQ(dict->objectForKey("b"), nullptr);
    EXPECT_EQ(dict->count(), 2u);
    AutoreleasePool::current()->drain();
}

TEST(DictionaryTest, IntegerKeysHoldSixtyFourBitsAndKindsDoNotMix) {
    Dictionary* dict = Dictionary::create();
    // The low 32 bits of 2 to the power of 40 are all zero, so a key cut to 32 bits would be found
    // under 0. The lookup of 0 below rules that out.
    const int64_t big = int64_t{1} << 40;
    Integer* v = Integer::create(7);
    dict->setObject(v, big);
    dict->setObject(Integer::create(8), big + 1);
    EXPECT_EQ(dict->objectForKey(big), v);
    EXPECT_EQ(dict->objectForKey(int64_t{0}), nullptr);
    EXPECT_EQ(dict->begin()->getIntKey(), big);
    EXPECT_EQ(static_cast<Long*>(dict->allKeys()->objectAtIndex(0))->getValue(), big);

    LogCapture capture;
    // This dictionary already has integer keys, so a text key is refused with one log line and the
    // count stays at 2.
    dict->setObject(Integer::create(9), "text");
    EXPECT_EQ(dict->count(), 2u);
    EXPECT_EQ(capture.count(), 1u);
    AutoreleasePool::current()->drain();
}

// Long runs of sets, replacements and removals against a plain ordered list: the walk, the lookups
// and the count stay right while the dictionary grows, reuses freed places and squeezes out holes,
// and every value it let go of is released.
TEST_F(Lifetime, DictionaryMatchesAnOrderedListThroughGrowthRemovalsAndReplacements) {
    struct Case {
        const char* name;
        int keyRange;  // few keys: mostly replacements; many: mostly growth
        int removeEvery;
    };
    // Over 4000 steps the first case does 571 removals and 3429 sets on just 5 keys, the second
    // 800 removals and 3200 sets spread over 3000 keys, and the third 2000 of each.
    const Case cases[] = {{"few keys, replaced over and over", 5, 7},
                          {"many keys, some removed", 3000, 5},
                          {"removed as often as set", 200, 2}};
    for (bool textKeys : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (textKeys ? " (text keys)" : " (integer keys)"));
            Dictionary* dict = Dictionary::create();
            dict->retain();
            // The reference result. Its pointers are not retained: the dictionary is the sole
            // owner of the values.
            std::vector<std::pair<int, Probe*>> model;  // key, value in walk order
            // The fixed seed gives the same sequence on each run, so a failure can be reproduced.
            std::mt19937 random(42);
            auto keyText = [](int k) { return "key_" + std::to_string(k) + "_with_a_long_enough_name"; };
            auto lookup = [&](int k) {
                return textKeys ? dict->objectForKey(keyText(k)) : dict->objectForKey(int64_t{k});
            };
            // Compares count, walk order, lookups and live values with the model. A failing ASSERT
            // here leaves only the lambda, so the step loop carries on.
            auto check = [&] {
                ASSERT_EQ(dict->count(), model.size());
                size_t n = 0;
                for (const DictElement& e : *dict) {
                    ASSERT_LT(n, model.size());
                    if (textKeys)
                        EXPECT_EQ(e.getStrKey(), keyText(model[n].first));
                    else
                        EXPECT_EQ(e.getIntKey(), model[n].first);
                    EXPECT_EQ(e.getObject(), model[n].second);
                    ++n;
                }
                EXPECT_EQ(n, model.size());
                // Goes three keys past the range, so keys that were never set are looked up as
                // well.
                for (int k = 0; k < c.keyRange + 3; ++k) {
                    auto it = std::find_if(model.begin(), model.end(), [k](const auto& m) { return m.first == k; });
                    EXPECT_EQ(lookup(k), it == model.end() ? nullptr : it->second) << "key " << k;
                }
                // A replaced or removed value that was not released would make this count larger
                // than the model.
                EXPECT_EQ(Probe::alive, static_cast<int>(model.size()));
            };
            for (int step = 1; step <= 4000; ++step) {
                const int k = static_cast<int>(random() % static_cast<unsigned>(c.keyRange));
                auto it = std::find_if(model.begin(), model.end(), [k](const auto& m) { return m.first == k; });
                // The random key may be absent. Then the removal has to change nothing, just as
                // the model stays as it is.
                if (step % c.removeEvery == 0) {
                    if (textKeys)
                        dict->removeObjectForKey(keyText(k));
                    else
                        dict->removeObjectForKey(int64_t{k});
                    if (it != model.end()) model.erase(it);
                } else {
                    auto* value = new Probe();
                    if (textKeys)
                        dict->setObject(value, keyText(k));
                    else
                        dict->setObject(value, int64_t{k});
                    // Leaves the dictionary with the only reference, so the value dies as soon as
                    // its entry is replaced or removed.
                    value->release();
                    // Erasing and then appending mirrors the rule that a replaced key moves to the
                    // end of the walk.
                    if (it != model.end()) model.erase(it);
                    model.emplace_back(k, value);
                }
                // A check searches the model once for each key, which is slow for 3000 of them, so
                // it runs 8 times in 4000 steps.
                if (step % 500 == 0) check();
            }
            check();
            Dictionary* copy = Dictionary::createWithDictionary(dict);
            ASSERT_EQ(copy->count(), dict->count());
            // Walked in step with the copy, which shows that copying keeps the order. Both key
            // getters are compared, whichever kind of key is in use.
            auto original = dict->begin();
            for (const DictElement& e : *copy) {
                EXPECT_EQ(e.getObject(), original->getObject());
                EXPECT_EQ(e.getStrKey(), original->getStrKey());
                EXPECT_EQ(e.getIntKey(), original->getIntKey());
                ++original;
            }
            // The copy holds references to the same values, so until it is gone clearing the
            // original could not bring the live count to 0.
            engine::testing::runFrames(1);  // the copy goes with the pool
            dict->removeAllObjects();
            EXPECT_EQ(dict->count(), 0u);
            EXPECT_EQ(dict->begin(), dict->end());
            EXPECT_EQ(Probe::alive, 0);
            dict->release();
        }
    }
}

TEST(StringTest, FormatsAndConverts) {
    // The last part has width 5 with zero padding and one decimal, so 3.14159 becomes 003.1 and
    // the whole text has 4 + 1 + 2 + 1 + 5 = 13 characters.
    String* s = String::createWithFormat("%s-%ld-%05.1f", "room", 42L, 3.14159);
    EXPECT_STREQ(s->getCString(), "room-42-003.1");
    EXPECT_EQ(s->length(), 13u);
    // Conversion reads the leading digits and stops at the first other character. Text without
    // leading digits gives 0.
    EXPECT_EQ(String::create("123abc")->intValue(), 123);
    EXPECT_EQ(String::create("99999999999")->intValue(), 2147483647);  // saturates
    EXPECT_EQ(String::create("abc")->intValue(), 0);
    EXPECT_LT(String::create("abc")->compare("abd"), 0);
    EXPECT_EQ(String::create("abc")->compare("abc"), 0);
    std::string longText(2000, 'x');
    // The full 2000 characters and the exclamation mark arrive, so long results are not cut off.
    EXPECT_EQ(String::createWithFormat("%s!", longText.c_str())->length(), 2001u);
    AutoreleasePool::current()->drain();
}

// Objects take their memory from blocks kept per thread and size: objects of sizes around each
// block size, made and freed in mixed order, each keep their own bytes (a block too small for its
// object, or one handed out twice, spoils a neighbour).
template <size_t N>
struct Payload : Object {
    // Left uninitialised, so holds means something only after fill. The object as a whole is
    // larger than N, because the base class comes first.
    unsigned char bytes[N];
    void fill(unsigned char value) { std::memset(bytes, value, N); }
    bool holds(unsigned char value) const {
        return std::all_of(bytes, bytes + N, [value](unsigned char b) { return b == value; });
    }
};

// Hides the size parameter so a test can pick a size at run time. The casts behind fill and holds
// are unchecked: an object must go back to the same entry that made it.
struct AnyPayload {
    std::function<Object*()> make;
    std::function<void(Object*, unsigned char)> fill;
    std::function<bool(const Object*, unsigned char)> holds;
};

template <size_t N>
AnyPayload payloadOf() {
    return {[] { return new Payload<N>(); }, [](Object* o, unsigned char v) { static_cast<Payload<N>*>(o)->fill(v); },
            [](const Object* o, unsigned char v) { return static_cast<const Payload<N>*>(o)->holds(v); }};
}

TEST(ObjectMemory, ObjectsOfEverySizeKeepTheirOwnBytesThroughReuse) {
    // Sizes on both sides of 16-byte steps, of the largest kept size and past it.
    const std::vector<AnyPayload> kinds = {payloadOf<1>(),    payloadOf<8>(),    payloadOf<16>(),  payloadOf<17>(),
                                           payloadOf<112>(),  payloadOf<113>(),  payloadOf<500>(), payloadOf<1000>(),
                                           payloadOf<1008>(), payloadOf<1009>(), payloadOf<4000>()};
    struct Live {
        Object* object;
        size_t kind;
        unsigned char mark;
    };
    std::vector<Live> live;
    std::mt19937 random(7);
    // Wraps around after 255. The 1800 objects made in total therefore share marks, but objects
    // made one after another carry different ones.
    unsigned char mark = 0;
    auto make = [&](size_t kind) {
        Object* o = kinds[kind].make();
        kinds[kind].fill(o, ++mark);
        live.push_back({o, kind, mark});
    };
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 300; ++i) make(random() % kinds.size());
        // Shuffling makes the order of release unrelated to the order of creation, so blocks of
        // mixed sizes come free in no pattern.
        std::shuffle(live.begin(), live.end(), random);
        // Half of the objects go each round: 300 leave 150, then 450 leave 225. The next round's
        // objects can take over the freed memory while the survivors still hold their marks.
        for (size_t i = 0; i < live.size() / 2; ++i) live[i].object->release();
        live.erase(live.begin(), live.begin() + static_cast<std::ptrdiff_t>(live.size() / 2));
        for (const Live& l : live) ASSERT_TRUE(kinds[l.kind].holds(l.object, l.mark)) << "round " << round;
    }
    for (const Live& l : live) l.object->release();
}

// A thread-local whose destructor runs after the thread's kept blocks are given back.
struct LateHolder {
    std::vector<Object*> objects;
    // Gives up the references it was handed, on the thread that is ending.
    ~LateHolder() {
        for (Object* o : objects) o->release();
    }
};

TEST(ObjectMemory, ObjectsMayBeFreedOnOtherThreadsAndWhileAThreadEnds) {
    Probe::alive = 0;
    std::vector<Object*> madeThere;
    std::vector<Object*> madeHere;
    for (int i = 0; i < 50; ++i) madeHere.push_back(new Probe());
    std::thread worker([&] {
        // Thread-locals are destroyed in reverse order of construction, so being set up first
        // makes this one go last.
        thread_local LateHolder late;  // set up before the thread keeps its first block
        for (int i = 0; i < 50; ++i) late.objects.push_back(new Probe());
        for (int i = 0; i < 50; ++i) madeThere.push_back(new Probe());
        for (Object* o : madeHere) o->release();  // kept by this thread, given back when it ends
        for (int i = 0; i < 50; ++i) (new Probe())->release();
    });
    worker.join();
    // Of 200 probes made, the 50 from the main thread, the 50 short-lived ones and the 50 in the
    // late holder are gone. Those in madeThere remain.
    EXPECT_EQ(Probe::alive, 50);  // the late holder's went as the thread ended
    // The reverse direction: memory taken on a thread that has ended is released on this one.
    for (Object* o : madeThere) o->release();
    EXPECT_EQ(Probe::alive, 0);
    for (int i = 0; i < 50; ++i) (new Probe())->release();  // the main thread reuses what it kept
}

#ifdef __GLIBC__
// A thread keeps a bounded amount: freeing many megabytes of objects gives nearly all of it back.
TEST(ObjectMemory, AThreadKeepsAtMostAMegabyteOfFreedObjects) {
    // Bytes currently handed out by the C library's allocator. Blocks a thread keeps for reuse
    // still count as in use here.
    const size_t before = mallinfo2().uordblks;
    if (before == 0) GTEST_SKIP() << "the heap in this build does not report its use";
    std::vector<Object*> objects;
    for (int i = 0; i < 8 * 1024; ++i) objects.push_back(new Payload<1000>());
    const size_t full = mallinfo2().uordblks;
    // 8192 objects of at least 1000 bytes come to 8,192,000 bytes or more, above the 7,340,032
    // asked for. This makes sure the objects show up in the figure at all.
    ASSERT_GT(full, before + 7u * 1024 * 1024);
    for (Object* o : objects) o->release();
    // Allows one megabyte of kept blocks and half a megabyte of slack. The slack also covers the
    // vector of pointers, which is still allocated at this point.
    EXPECT_LT(mallinfo2().uordblks, before + 1536u * 1024);
}
#endif

}  // namespace

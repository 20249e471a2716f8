#include "engine/Object.h"

#include <algorithm>
#include <new>

#include "engine/RefPtr.h"
#include "engine/Singleton.h"
#include "engine/standin/LiveObjects.h"
#include "engine/standin/Log.h"

// Under the address sanitizer every object takes its memory from the heap and gives it back at
// once: the sanitizer then reports a use after free or a second delete of an object as for any
// other memory, and its leak checker sees every block (it does not follow the links of blocks
// kept in lists, so a kept block would look leaked).
#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_CHECKED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_CHECKED_HEAP 1
#endif
#endif

namespace engine {

namespace {
// Objects made and not yet destroyed, on every thread (engine/standin/LiveObjects.h).
std::atomic<long> gLiveObjects{0};
}  // namespace

Object::Object() { gLiveObjects.fetch_add(1, std::memory_order_relaxed); }

Object::~Object() { gLiveObjects.fetch_sub(1, std::memory_order_relaxed); }

long liveObjectCount() { return gLiveObjects.load(std::memory_order_relaxed); }

#ifndef ENGINE_CHECKED_HEAP
namespace {

// The blocks a thread keeps, one list per size class of 16 bytes. The lists are plain data, valid
// at any point of the thread's exit; a second thread-local object, set up with the first block
// kept, gives the blocks back when the thread ends and closes the lists, so an object freed after
// that goes straight to the heap. A block freed on another thread than the one that took it joins
// that thread's lists (every block comes from the one heap).
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestKept = 1024;
constexpr std::size_t kClasses = kLargestKept / kGrain;
constexpr std::size_t kKeptBytes = 1024 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct KeptBlocks {
    FreeBlock* heads[kClasses];
    std::size_t bytes;
    bool closed;
};
thread_local KeptBlocks tKept{};

// Class 0 holds 1-16 bytes, class 1 17-32 and so on.
inline std::size_t classOf(std::size_t size) { return (size - 1) / kGrain; }
inline std::size_t blockSize(std::size_t cls) { return (cls + 1) * kGrain; }

struct KeptBlocksCloser {
    bool armed = false;
    ~KeptBlocksCloser() {
        tKept.closed = true;
        for (std::size_t cls = 0; cls < kClasses; ++cls) {
            while (FreeBlock* block = tKept.heads[cls]) {
                tKept.heads[cls] = block->next;
                ::operator delete(block);
            }
        }
        tKept.bytes = 0;
    }
};
thread_local KeptBlocksCloser tCloser;

}  // namespace
#endif

void* Object::operator new(std::size_t size) {
#ifdef ENGINE_CHECKED_HEAP
    return ::operator new(size);
#else
    if (size - 1 < kLargestKept) {  // (a size of 0 wraps around and goes to the heap)
        const std::size_t cls = classOf(size);
        if (FreeBlock* block = tKept.heads[cls]) {
            tKept.heads[cls] = block->next;
            tKept.bytes -= blockSize(cls);
            return block;
        }
        return ::operator new(blockSize(cls));
    }
    return ::operator new(size);
#endif
}

void Object::operator delete(void* block, std::size_t size) noexcept {
    if (!block) return;
#ifdef ENGINE_CHECKED_HEAP
    (void)size;
    ::operator delete(block);
#else
    const std::size_t cls = classOf(size);
    if (size - 1 >= kLargestKept || tKept.closed || tKept.bytes + blockSize(cls) > kKeptBytes) {
        ::operator delete(block);
        return;
    }
    if (!tCloser.armed) tCloser.armed = true;  // the thread's first kept block: set up the clean-up
    auto* kept = static_cast<FreeBlock*>(block);
    kept->next = tKept.heads[cls];
    tKept.heads[cls] = kept;
    tKept.bytes += blockSize(cls);
#endif
}

void Object::retain() { refCount_.fetch_add(1, std::memory_order_relaxed); }

void Object::release() {
    unsigned before = refCount_.load(std::memory_order_relaxed);
    if (before == 0) {
        log(LogLevel::Error, "release of an object with no reference left");
        return;
    }
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Object* Object::autorelease() {
    AutoreleasePool::current()->addObject(this);
    return this;
}

namespace {
Singleton<AutoreleasePool> gPool("AutoreleasePool");
}  // namespace

AutoreleasePool* AutoreleasePool::current() { return gPool.get(); }

AutoreleasePool::~AutoreleasePool() { drain(); }

void AutoreleasePool::addObject(Object* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
    if (draining_) return;
    draining_ = true;
    std::vector<Object*> batch;
    while (!objects_.empty()) {
        batch.swap(objects_);
        for (Object* o : batch) o->release();
        batch.clear();
    }
    // The next frame fills the pool again: it keeps the larger of the two buffers instead of
    // growing one from nothing each frame.
    if (batch.capacity() > objects_.capacity()) objects_.swap(batch);
    draining_ = false;
}

KeepAlive::KeepAlive(Object* object) : object_(object) {
    if (object_) object_->retain();
}

KeepAlive::~KeepAlive() {
    if (object_) object_->release();
}

bool AutoreleasePool::contains(const Object* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine

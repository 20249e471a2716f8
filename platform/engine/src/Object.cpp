#include "engine/Object.h"

#include <algorithm>

#include "engine/standin/Log.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"

namespace engine {

Object::~Object() = default;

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

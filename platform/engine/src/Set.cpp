#include "engine/Set.h"
#include "engine/standin/Create.h"

#include <algorithm>

namespace engine {

Set* Set::create() { return createAutoreleased(new Set(), true); }

Set::~Set() { removeAllObjects(); }

void Set::addObject(Object* object) {
    if (!object || !members_.insert(object).second) return;
    object->retain();
    items_.push_back(object);
}

void Set::removeObject(Object* object) {
    if (!object || members_.erase(object) == 0) return;
    items_.erase(std::find(items_.begin(), items_.end(), object));
    object->release();
}

void Set::removeAllObjects() {
    std::vector<Object*> items;
    items.swap(items_);
    members_.clear();
    for (Object* o : items) o->release();
}

bool Set::containsObject(const Object* object) const { return members_.count(object) != 0; }

}  // namespace engine

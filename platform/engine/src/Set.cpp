/*
 * Holds objects under two views that must change together: a lookup of raw pointers that answers
 * membership, and a list of owning references in insertion order. Removal drops the lookup entry
 * before the reference, so a destructor run by the release finds both already updated.
 */
#include "engine/Set.h"
#include "engine/standin/Create.h"

#include <algorithm>

namespace engine {

Set* Set::create() { return createAutoreleased(new Set(), true); }

Set::~Set() { removeAllObjects(); }

void Set::addObject(Object* object) {
    if (!object || !members_.insert(object).second) return;
    items_.emplace_back(object);
}

void Set::removeObject(Object* object) {
    if (!object || members_.erase(object) == 0) return;
    auto found =
        std::find_if(items_.begin(), items_.end(), [object](const RefPtr<Object>& o) { return o.get() == object; });
    RefPtr<Object> removed = std::move(*found);  // released once the set no longer holds it
    items_.erase(found);
}

void Set::removeAllObjects() {
    std::vector<RefPtr<Object>> items;  // released once the set is empty
    items.swap(items_);
    members_.clear();
}

bool Set::containsObject(const Object* object) const { return members_.count(object) != 0; }

}  // namespace engine

#pragma once

#include <unordered_set>
#include <vector>

#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {

// A set of retained objects (held in RefPtrs), walked in the order they were added as raw pointers.
class Set : public Object {
public:
    static Set* create();
    ~Set() override;

    void addObject(Object* object);
    void removeObject(Object* object);
    void removeAllObjects();
    bool containsObject(const Object* object) const;
    unsigned count() const { return static_cast<unsigned>(items_.size()); }
    // The first member in order, or null.
    Object* anyObject() const { return items_.empty() ? nullptr : items_.front().get(); }

    using const_iterator = RawPointerRange<Object>::const_iterator;
    const_iterator begin() const { return RawPointerRange<Object>(items_).begin(); }
    const_iterator end() const { return RawPointerRange<Object>(items_).end(); }

private:
    Set() = default;
    std::vector<RefPtr<Object>> items_;
    std::unordered_set<const Object*> members_;
};

}  // namespace engine

#pragma once

#include <unordered_set>
#include <vector>

#include "engine/Object.h"

namespace engine {

// A set of retained objects, walked in the order they were added.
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
    Object* anyObject() const { return items_.empty() ? nullptr : items_.front(); }

    std::vector<Object*>::const_iterator begin() const { return items_.begin(); }
    std::vector<Object*>::const_iterator end() const { return items_.end(); }

private:
    Set() = default;
    std::vector<Object*> items_;
    std::unordered_set<const Object*> members_;
};

}  // namespace engine

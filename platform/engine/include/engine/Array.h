#pragma once

#include <vector>

#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {

// An ordered list of retained objects (held in RefPtrs). A bad index answers null or does nothing
// and logs one line. Range-for walks the objects in order as raw pointers; do not change the array
// inside such a loop (take a copy with createWithArray, or retainedSnapshot, first).
class Array : public Object {
public:
    static Array* create();
    static Array* createWithCapacity(unsigned capacity);
    static Array* createWithObject(Object* object);
    // Creates with the objects up to the first null: Array::create(a, b, c, nullptr).
    static Array* create(Object* first, ...);
    static Array* createWithArray(const Array* other);

    ~Array() override;

    unsigned count() const { return static_cast<unsigned>(items_.size()); }
    bool empty() const { return items_.empty(); }
    Object* objectAtIndex(unsigned index) const;
    Object* lastObject() const { return items_.empty() ? nullptr : items_.back().get(); }
    bool containsObject(const Object* object) const;
    // -1 when the object is not in the array.
    int indexOfObject(const Object* object) const;

    void addObject(Object* object);
    void addObjectsFromArray(const Array* other);
    // index == count() appends.
    void insertObject(Object* object, unsigned index);
    // Removes the first occurrence.
    void removeObject(Object* object);
    void removeObjectAtIndex(unsigned index);
    void removeLastObject();
    void removeAllObjects();
    void replaceObjectAtIndex(unsigned index, Object* object);
    void exchangeObjectAtIndex(unsigned i, unsigned j);
    void reserve(unsigned capacity) { items_.reserve(capacity); }

    using const_iterator = RawPointerRange<Object>::const_iterator;
    const_iterator begin() const { return data().begin(); }
    const_iterator end() const { return data().end(); }
    // The objects as raw pointers (size, [], begin/end, rbegin/rend), read live from the array.
    RawPointerRange<Object> data() const { return RawPointerRange<Object>(items_); }

protected:
    // For lists that add lookups of their own over the array.
    Array() = default;

private:
    friend class Node;  // a node's own child list is made without a trip through the pool
    std::vector<RefPtr<Object>> items_;
};

}  // namespace engine

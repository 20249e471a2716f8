#pragma once

#include <vector>

#include "engine/Object.h"

namespace engine {

// An ordered list of retained objects. A bad index answers null or does nothing and logs one line.
// Range-for walks the objects in order; do not change the array inside such a loop (take a copy
// with createWithArray first).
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
    Object* lastObject() const { return items_.empty() ? nullptr : items_.back(); }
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

    std::vector<Object*>::const_iterator begin() const { return items_.begin(); }
    std::vector<Object*>::const_iterator end() const { return items_.end(); }
    const std::vector<Object*>& data() const { return items_; }

protected:
    // For lists that add lookups of their own over the array.
    Array() = default;

private:
    std::vector<Object*> items_;
};

}  // namespace engine

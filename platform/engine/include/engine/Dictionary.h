#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {

class Array;

// One entry of a dictionary: its key (text or integer) and its retained value.
class DictElement {
public:
    const std::string& getStrKey() const { return strKey_; }
    int64_t getIntKey() const { return intKey_; }
    Object* getObject() const { return object_.get(); }

private:
    friend class Dictionary;
    std::string strKey_;
    int64_t intKey_ = 0;
    RefPtr<Object> object_;
};

// A map from keys to retained objects that remembers insertion order. A dictionary holds either
// text keys or 64-bit integer keys, fixed by its first key; a key of the other kind is refused
// with one log line. Setting a key that is already there replaces the value and moves the key to
// the end. Range-for walks the entries in that order; do not change the dictionary inside such a
// loop.
class Dictionary : public Object {
public:
    enum class KeyType { Undefined, Text, Integer };

    static Dictionary* create();
    static Dictionary* createWithDictionary(const Dictionary* other);
    ~Dictionary() override;

    void setObject(Object* object, const std::string& key);
    void setObject(Object* object, int64_t key);
    // int and long literals pick the integer form rather than converting to std::string.
    void setObject(Object* object, int key) { setObject(object, static_cast<int64_t>(key)); }
    void setObject(Object* object, const char* key) { setObject(object, std::string(key ? key : "")); }

    Object* objectForKey(const std::string& key) const;
    Object* objectForKey(int64_t key) const;
    Object* objectForKey(int key) const { return objectForKey(static_cast<int64_t>(key)); }
    Object* objectForKey(const char* key) const { return objectForKey(std::string(key ? key : "")); }

    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(int64_t key);
    void removeObjectForKey(int key) { removeObjectForKey(static_cast<int64_t>(key)); }
    void removeObjectForKey(const char* key) { removeObjectForKey(std::string(key ? key : "")); }
    void removeAllObjects();

    unsigned count() const { return static_cast<unsigned>(entries_.size()); }
    KeyType getKeyType() const { return keyType_; }
    // The keys in order: String objects for text keys, Long objects for integer keys.
    Array* allKeys() const;

    std::list<DictElement>::const_iterator begin() const { return entries_.begin(); }
    std::list<DictElement>::const_iterator end() const { return entries_.end(); }

private:
    Dictionary() = default;
    bool acceptKey(KeyType type);

    KeyType keyType_ = KeyType::Undefined;
    std::list<DictElement> entries_;
    std::unordered_map<std::string, std::list<DictElement>::iterator> byText_;
    std::unordered_map<int64_t, std::list<DictElement>::iterator> byInteger_;
};

}  // namespace engine

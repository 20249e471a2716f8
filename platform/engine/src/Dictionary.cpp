#include "engine/Dictionary.h"

#include "engine/Array.h"
#include "engine/standin/Log.h"
#include "engine/Values.h"
#include "engine/standin/Create.h"

namespace engine {

Dictionary* Dictionary::create() { return createAutoreleased(new Dictionary(), true); }

Dictionary* Dictionary::createWithDictionary(const Dictionary* other) {
    Dictionary* d = create();
    if (!other) return d;
    for (const DictElement& e : *other) {
        if (other->keyType_ == KeyType::Text)
            d->setObject(e.object_, e.strKey_);
        else
            d->setObject(e.object_, e.intKey_);
    }
    return d;
}

Dictionary::~Dictionary() { removeAllObjects(); }

bool Dictionary::acceptKey(KeyType type) {
    if (keyType_ == KeyType::Undefined) keyType_ = type;
    if (keyType_ == type) return true;
    log(LogLevel::Warning, "Dictionary: %s key refused by a dictionary of %s keys",
        type == KeyType::Text ? "text" : "integer", keyType_ == KeyType::Text ? "text" : "integer");
    return false;
}

namespace {

// Shared by the text and integer forms: replace-and-move-to-end, then index the new entry.
template <class Index, class Key>
void insertEntry(std::list<DictElement>& entries, Index& index, const Key& key, DictElement element) {
    auto found = index.find(key);
    if (found != index.end()) {
        // Released once the entry is gone: its destructor may look at the dictionary.
        RefPtr<Object> old = found->second->getObject();
        entries.erase(found->second);
        index.erase(found);
    }
    entries.push_back(std::move(element));
    index.emplace(key, std::prev(entries.end()));
}

template <class Index, class Key>
void eraseEntry(std::list<DictElement>& entries, Index& index, const Key& key) {
    auto found = index.find(key);
    if (found == index.end()) return;
    RefPtr<Object> old = found->second->getObject();
    entries.erase(found->second);
    index.erase(found);
}

}  // namespace

void Dictionary::setObject(Object* object, const std::string& key) {
    if (!object) {
        log(LogLevel::Warning, "Dictionary: null value for a text key not set");
        return;
    }
    if (!acceptKey(KeyType::Text)) return;
    DictElement e;
    e.strKey_ = key;
    e.object_ = object;
    insertEntry(entries_, byText_, key, std::move(e));
}

void Dictionary::setObject(Object* object, int64_t key) {
    if (!object) {
        log(LogLevel::Warning, "Dictionary: null value for an integer key not set");
        return;
    }
    if (!acceptKey(KeyType::Integer)) return;
    DictElement e;
    e.intKey_ = key;
    e.object_ = object;
    insertEntry(entries_, byInteger_, key, std::move(e));
}

Object* Dictionary::objectForKey(const std::string& key) const {
    auto found = byText_.find(key);
    return found == byText_.end() ? nullptr : found->second->getObject();
}

Object* Dictionary::objectForKey(int64_t key) const {
    auto found = byInteger_.find(key);
    return found == byInteger_.end() ? nullptr : found->second->getObject();
}

void Dictionary::removeObjectForKey(const std::string& key) { eraseEntry(entries_, byText_, key); }

void Dictionary::removeObjectForKey(int64_t key) { eraseEntry(entries_, byInteger_, key); }

void Dictionary::removeAllObjects() {
    std::list<DictElement> entries;
    entries.swap(entries_);
    byText_.clear();
    byInteger_.clear();
    // The kind of key stays: a dictionary keeps holding the kind it was made for. The values go
    // with `entries`, once the dictionary is empty.
}

Array* Dictionary::allKeys() const {
    Array* keys = Array::createWithCapacity(count());
    for (const DictElement& e : entries_) {
        if (keyType_ == KeyType::Text)
            keys->addObject(String::create(e.strKey_));
        else
            keys->addObject(Long::create(e.intKey_));
    }
    return keys;
}

}  // namespace engine

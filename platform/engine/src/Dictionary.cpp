/*
 * A hash map from text or integer keys to objects that keeps its entries in insertion order. The
 * entries stand in a vector, and an open-addressed table of slots holds each one's hash and its
 * index plus one, with 0 for an empty slot. Removing leaves a hole in the entries and a kRemoved
 * mark in the table, and rebuild clears both away. Setting goes through acceptKey, growIfFull and
 * probe, and lookups use probe alone.
 */
#include "engine/Dictionary.h"

#include <utility>

#include "engine/Array.h"
#include "engine/Values.h"
#include "engine/standin/Create.h"
#include "engine/standin/Log.h"

namespace engine {

namespace {

// FNV-1a, folded to 32 bits.
uint32_t hashText(std::string_view key) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Only low bits pick a slot, so the upper half is mixed into them.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// The shifts and the multiplication carry high bits down, so keys that differ only there still
// spread over the low bits used for slots.
uint32_t hashInteger(int64_t key) {
    uint64_t h = static_cast<uint64_t>(key);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}

// Must be a power of two: the slot mask is the capacity minus one, and growth doubles it.
constexpr size_t kFirstCapacity = 8;

}  // namespace

Dictionary* Dictionary::create() { return createAutoreleased(new Dictionary(), true); }

// The values are shared, not cloned. A null or empty source gives a dictionary whose kind of key
// is still open.
Dictionary* Dictionary::createWithDictionary(const Dictionary* other) {
    Dictionary* d = create();
    if (!other) return d;
    d->entries_.reserve(other->count());
    for (const DictElement& e : *other) {
        if (other->keyType_ == KeyType::Text)
            d->setObject(e.object_, e.strKey_);
        else
            d->setObject(e.object_, e.intKey_);
    }
    return d;
}

Dictionary::~Dictionary() { removeAllObjects(); }

// The first key stored fixes the kind for good; a key of the other kind is logged and refused.
bool Dictionary::acceptKey(KeyType type) {
    if (keyType_ == KeyType::Undefined) keyType_ = type;
    if (keyType_ == type) return true;
    log(LogLevel::Warning, "Dictionary: %s key refused by a dictionary of %s keys",
        type == KeyType::Text ? "text" : "integer", keyType_ == KeyType::Text ? "text" : "integer");
    return false;
}

// Finds the slot of a matching key, or else the slot where it should be inserted. The table must
// not be empty and must have a free slot, or the walk would not end; growIfFull sees to both. With
// 8 slots, hash 13 starts at 13 & 7 = 5 and goes on to 6, 7 and 0.
template <class Matches>
size_t Dictionary::probe(uint32_t hash, Matches matches, bool& found) const {
    const size_t mask = slots_.size() - 1;
    size_t free = SIZE_MAX;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.entry == 0) {
            found = false;
            return free != SIZE_MAX ? free : i;
        }
        if (s.entry == kRemoved) {
            // The first removed slot is remembered for reuse, but the walk goes on, as the key may
            // stand further along.
            if (free == SIZE_MAX) free = i;
        } else if (s.hash == hash && matches(entries_[s.entry - 1])) {
            found = true;
            return i;
        }
    }
}

// usedSlots_ counts removed marks too. With 8 slots and 4 used, a fifth would pass half: with 2
// live entries the table doubles to 16, with 1 it is rebuilt at 8 just to clear the marks.
void Dictionary::growIfFull() {
    // Room for one more while the table stays at most half used.
    if (slots_.empty())
        rebuild(kFirstCapacity);
    else if ((usedSlots_ + 1) * 2 > slots_.size())
        rebuild(live_ + 1 > slots_.size() / 4 ? slots_.size() * 2 : slots_.size());
}

void Dictionary::rebuild(size_t capacity) {
    // Comes first, since the slots below store positions in the entries.
    squeeze();
    while (capacity < 2 * (entries_.size() + 1)) capacity *= 2;
    slots_.assign(capacity, Slot{});
    const size_t mask = capacity - 1;
    for (size_t n = 0; n < entries_.size(); ++n) {
        const DictElement& e = entries_[n];
        const uint32_t hash = keyType_ == KeyType::Integer ? hashInteger(e.intKey_) : hashText(e.strKey_);
        // Keys are unique already, so the first empty slot will do without comparing.
        size_t i = hash & mask;
        while (slots_[i].entry != 0) i = (i + 1) & mask;
        slots_[i] = Slot{static_cast<uint32_t>(n + 1), hash};
    }
    usedSlots_ = entries_.size();
}

// Drops the holes from the entries (the table must be rebuilt after).
void Dictionary::squeeze() {
    if (entries_.size() == live_) return;
    size_t kept = 0;
    for (size_t n = 0; n < entries_.size(); ++n) {
        // A null object marks a hole, which is why the setters refuse null values.
        if (!entries_[n].object_) continue;
        if (kept != n) entries_[kept] = std::move(entries_[n]);
        ++kept;
    }
    entries_.resize(kept);
}

void Dictionary::removeAt(size_t slot) {
    DictElement& was = entries_[slots_[slot].entry - 1];
    // Holds the value until the method returns, so a destructor that calls back finds the table
    // and counts already consistent.
    RefPtr<Object> old = std::move(was.object_);
    was.strKey_ = std::string();
    // usedSlots_ stays as it is, because a removed mark still lengthens probes.
    slots_[slot].entry = kRemoved;
    --live_;
    if (live_ == 0) {
        entries_.clear();
        slots_.assign(slots_.size(), Slot{});
        usedSlots_ = 0;
    } else if (entries_.size() > 2 * static_cast<size_t>(live_) + kFirstCapacity) {
        // Too many holes: with 2 live entries this happens at 13. It needs live_ already lowered,
        // as squeeze compares against it.
        rebuild(slots_.size());
    }
}

// A replaced value goes first (its destructor sees the dictionary without it); the new entry
// then stands last.
template <class Matches>
void Dictionary::insert(uint32_t hash, Matches matches, DictElement&& element) {
    size_t slot = 0;
    // Removing the old value can run a destructor that changes this dictionary, even setting the
    // same key again. So the slot is looked up afresh until the key is absent, growing before each
    // probe because a rebuild moves slots.
    for (bool found = true; found;) {
        growIfFull();
        found = false;
        slot = probe(hash, matches, found);
        if (found) removeAt(slot);
    }
    // A reused removed slot was counted already.
    if (slots_[slot].entry == 0) ++usedSlots_;
    entries_.push_back(std::move(element));
    slots_[slot] = Slot{static_cast<uint32_t>(entries_.size()), hash};
    ++live_;
}

void Dictionary::setText(Object* object, std::string&& key) {
    if (!object) {
        log(LogLevel::Warning, "Dictionary: null value for a text key not set");
        return;
    }
    if (!acceptKey(KeyType::Text)) return;
    DictElement e;
    e.strKey_ = std::move(key);
    e.object_ = object;  // held before the value it replaces goes (that may be all that holds it)
    const uint32_t hash = hashText(e.strKey_);
    // Reads the key from e, which stays whole until insert moves it into the entries after its
    // last probe.
    auto sameKey = [&e](const DictElement& other) { return other.strKey_ == e.strKey_; };
    insert(hash, sameKey, std::move(e));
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
    auto sameKey = [key](const DictElement& other) { return other.intKey_ == key; };
    insert(hashInteger(key), sameKey, std::move(e));
}

Object* Dictionary::objectForText(std::string_view key) const {
    // A live entry means the table has slots, which probe needs. The wrong kind of key finds
    // nothing, without a warning.
    if (keyType_ != KeyType::Text || live_ == 0) return nullptr;
    bool found = false;
    const size_t slot = probe(
        hashText(key), [&](const DictElement& e) { return e.strKey_ == key; }, found);
    return found ? entries_[slots_[slot].entry - 1].getObject() : nullptr;
}

Object* Dictionary::objectForKey(int64_t key) const {
    if (keyType_ != KeyType::Integer || live_ == 0) return nullptr;
    bool found = false;
    const size_t slot = probe(
        hashInteger(key), [&](const DictElement& e) { return e.intKey_ == key; }, found);
    return found ? entries_[slots_[slot].entry - 1].getObject() : nullptr;
}

void Dictionary::removeText(std::string_view key) {
    if (keyType_ != KeyType::Text || live_ == 0) return;
    bool found = false;
    const size_t slot = probe(
        hashText(key), [&](const DictElement& e) { return e.strKey_ == key; }, found);
    if (found) removeAt(slot);
}

void Dictionary::removeObjectForKey(int64_t key) {
    if (keyType_ != KeyType::Integer || live_ == 0) return;
    bool found = false;
    const size_t slot = probe(
        hashInteger(key), [&](const DictElement& e) { return e.intKey_ == key; }, found);
    if (found) removeAt(slot);
}

// Unlike removing the last entry, this drops the table too, so the next insert starts again at
// kFirstCapacity.
void Dictionary::removeAllObjects() {
    std::vector<DictElement> entries;
    entries.swap(entries_);
    slots_.clear();
    live_ = 0;
    usedSlots_ = 0;
    // The kind of key stays: a dictionary keeps holding the kind it was made for. The values go
    // with `entries`, once the dictionary is empty.
}

// Keys come boxed as String or Long, depending on the dictionary's kind.
Array* Dictionary::allKeys() const {
    Array* keys = Array::createWithCapacity(count());
    for (const DictElement& e : *this) {
        if (keyType_ == KeyType::Text)
            keys->addObject(String::create(e.strKey_));
        else
            keys->addObject(Long::create(e.intKey_));
    }
    return keys;
}

}  // namespace engine

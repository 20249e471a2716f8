/*
 * Keeps a list of observers and calls their handlers synchronously, in registration order, when a
 * notification of their name is posted. Removal only flags an entry; the entry is erased once no
 * post is running, so handlers may add or remove observers, or post again, in the middle of a
 * delivery. Lookups and the count skip flagged entries, which makes a removal take effect at once.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

#include "engine/Singleton.h"

namespace engine {

const char* const kNotificationToBackground = "engine_to_background";
const char* const kNotificationToForeground = "engine_to_foreground";

namespace {
Singleton<NotificationCenter> gCenter("NotificationCenter");
}  // namespace

NotificationCenter* NotificationCenter::getInstance() { return gCenter.get(); }

bool NotificationCenter::hasObserver(Object* target, const std::string& name) const {
    for (const auto& o : observers_)
        if (!o->removed && o->target == target && o->name == name) return true;
    return false;
}

void NotificationCenter::addObserver(Object* target, NotificationHandler selector, const std::string& name,
                                     Object* object) {
    // Target and name alone identify a registration: a second one with another selector or object
    // is dropped and the first stays. A flagged entry does not count, so a handler can remove and
    // re-add its target during a post.
    if (!target || !selector || hasObserver(target, name)) return;
    auto o = std::make_shared<Observer>();
    o->target = target;
    o->selector = selector;
    o->name = name;
    o->object = object;
    observers_.push_back(std::move(o));
}

void NotificationCenter::removeObserver(Object* target, const std::string& name) {
    for (auto& o : observers_)
        if (o->target == target && o->name == name) o->removed = true;
    prune();
}

void NotificationCenter::removeAllObservers(Object* target) {
    for (auto& o : observers_)
        if (o->target == target) o->removed = true;
    prune();
}

void NotificationCenter::prune() {
    // posting_ is a depth, not a flag: a nested post ends with it still above zero, and the
    // outermost one does the erasing.
    if (posting_ > 0) return;
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const std::shared_ptr<Observer>& o) { return o->removed; }),
                     observers_.end());
}

void NotificationCenter::postNotification(const std::string& name) { postNotification(name, nullptr); }

void NotificationCenter::postNotification(const std::string& name, Object* object) {
    // The snapshot fixes who is called; the removed flag is checked before each call.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& o : observers_)
        if (!o->removed && o->name == name) snapshot.push_back(o);
    ++posting_;
    for (const auto& o : snapshot) {
        if (o->removed) continue;
        // A null on either side matches everything; an observer registered for object A is skipped
        // only when a different non-null object is posted.
        if (o->object && object && o->object != object) continue;
        (o->target->*(o->selector))(object);
    }
    --posting_;
    prune();
}

size_t NotificationCenter::observerCount() const {
    size_t n = 0;
    for (const auto& o : observers_)
        if (!o->removed) ++n;
    return n;
}

}  // namespace engine

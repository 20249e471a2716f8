#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

// Posted by the application's stop and start entries and when the surface is re-created.
extern const char* const kNotificationToBackground;  // "engine_to_background"
extern const char* const kNotificationToForeground;  // "engine_to_foreground"

// Synchronous broadcasts by name. Observers run in registration order; one added during a post is
// not called in that post and one removed during a post is not called later in it. Observers are
// not retained: each removes itself before it goes away.
class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    // `object` null = posts from any sender. A second registration of the same target for the same
    // name is ignored.
    void addObserver(Object* target, NotificationHandler selector, const std::string& name, Object* object);
    void removeObserver(Object* target, const std::string& name);
    void removeAllObservers(Object* target);

    // An observer is called when its object is null, the posted object is null, or they match.
    void postNotification(const std::string& name);
    void postNotification(const std::string& name, Object* object);

    bool hasObserver(Object* target, const std::string& name) const;
    size_t observerCount() const;

private:
    struct Observer {
        Object* target;
        NotificationHandler selector;
        std::string name;
        Object* object;
        bool removed = false;
    };
    void prune();

    std::vector<std::shared_ptr<Observer>> observers_;
    int posting_ = 0;
};

}  // namespace engine

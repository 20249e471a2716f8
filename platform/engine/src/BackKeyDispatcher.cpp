/*
 * Calls registered back key handlers in the order they were added, and lets them add or remove
 * handlers while being called. Removal only flags an entry while a dispatch is running; the list
 * is compacted when the outermost one ends.
 */
#include "engine/BackKeyDispatcher.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {

bool BackKeyDispatcher::hasHandler(BackKeyHandler* handler) const {
    for (const auto& e : handlers_)
        if (e->handler == handler && !e->removed) return true;
    return false;
}

void BackKeyDispatcher::addHandler(BackKeyHandler* handler) {
    if (!handler || hasHandler(handler)) return;
    auto e = std::make_shared<Entry>();
    e->handler = handler;
    handlers_.push_back(std::move(e));
}

void BackKeyDispatcher::removeHandler(BackKeyHandler* handler) {
    for (auto& e : handlers_)
        if (e->handler == handler) e->removed = true;
    if (dispatching_ == 0)
        handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                       [](const std::shared_ptr<Entry>& e) { return e->removed; }),
                        handlers_.end());
}

void BackKeyDispatcher::dispatchBackKey() {
    // Handlers added during this dispatch wait for the next one. The shared entries still show
    // removals made meanwhile.
    std::vector<std::shared_ptr<Entry>> snapshot = handlers_;
    ++dispatching_;
    for (const auto& e : snapshot) {
        if (e->removed) continue;
        // If the handler is an Object, it is held so that it can drop its own last reference
        // inside the callback.
        KeepAlive keep(dynamic_cast<Object*>(e->handler));
        e->handler->keyBackClicked();
    }
    --dispatching_;
    if (dispatching_ == 0)
        handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                       [](const std::shared_ptr<Entry>& e) { return e->removed; }),
                        handlers_.end());
}

}  // namespace engine

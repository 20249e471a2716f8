#include "engine/AnimationCache.h"

#include "ResourceCaches.h"
#include "engine/Animation.h"

namespace engine {

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* cache = new AnimationCache();
    detail::ensureCachePurger();
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation || name.empty()) return;
    animation->retain();
    auto found = animations_.find(name);
    if (found != animations_.end()) {
        found->second->release();
        found->second = animation;
    } else {
        animations_.emplace(name, animation);
    }
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : found->second;
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    auto found = animations_.find(name);
    if (found == animations_.end()) return;
    found->second->release();
    animations_.erase(found);
}

void AnimationCache::removeUnusedAnimations() {
    for (auto it = animations_.begin(); it != animations_.end();) {
        if (it->second->retainCount() == 1) {
            it->second->release();
            it = animations_.erase(it);
        } else {
            ++it;
        }
    }
}

void AnimationCache::removeAllAnimations() {
    for (auto& entry : animations_) entry.second->release();
    animations_.clear();
}

}  // namespace engine

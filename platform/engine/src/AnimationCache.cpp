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
    if (animation && !name.empty()) detail::storeRetained(animations_, name, animation);
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : found->second;
}

void AnimationCache::removeAnimationByName(const std::string& name) { detail::eraseRetained(animations_, name); }
void AnimationCache::removeUnusedAnimations() { detail::eraseUnused(animations_); }
void AnimationCache::removeAllAnimations() { detail::eraseAll(animations_); }

}  // namespace engine

/*
 * Maps names to animations behind one shared instance, so that code holding only a name can fetch
 * or drop an animation. An unknown name gives null.
 */
#include "engine/AnimationCache.h"

#include "ResourceCaches.h"
#include "engine/Animation.h"

namespace engine {

namespace {
Singleton<AnimationCache> gAnimationCache("AnimationCache");
}  // namespace

AnimationCache* AnimationCache::getInstance() {
    AnimationCache* cache = gAnimationCache.get();
    detail::ensureCachePurger();
    return cache;
}

AnimationCache::AnimationCache() = default;
AnimationCache::~AnimationCache() = default;

// A null animation or an empty name is ignored without a message. Adding under a name already in
// use replaces the earlier entry.
void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation && !name.empty()) animations_[name] = animation;
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : found->second;
}

void AnimationCache::removeAnimationByName(const std::string& name) { animations_.erase(name); }
void AnimationCache::removeUnusedAnimations() { detail::eraseUnused(animations_); }
void AnimationCache::removeAllAnimations() { animations_.clear(); }

}  // namespace engine

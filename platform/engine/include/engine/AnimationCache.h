#pragma once

#include <map>
#include <string>

#include "engine/RefPtr.h"
#include "engine/Singleton.h"

namespace engine {

class Animation;

// Frame animations by name. The cache holds one reference to each.
class AnimationCache {
public:
    static AnimationCache* getInstance();

    // Replaces an animation of the same name.
    void addAnimation(Animation* animation, const std::string& name);
    // The animation or null.
    Animation* animationByName(const std::string& name) const;
    void removeAnimationByName(const std::string& name);
    // Drops the animations nothing else holds (no running Animate, no owner).
    void removeUnusedAnimations();
    void removeAllAnimations();
    size_t getAnimationCount() const { return animations_.size(); }

    ~AnimationCache();

private:
    friend class Singleton<AnimationCache>;
    AnimationCache();
    std::map<std::string, RefPtr<Animation>> animations_;
};

}  // namespace engine

#include "ResourceCaches.h"

#include "engine/AnimationCache.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace engine {
namespace detail {

void ensureCachePurger() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Director::getInstance()->addCachePurger([] {
        AnimationCache::getInstance()->removeUnusedAnimations();
        BMFontConfiguration::removeUnusedConfigurations();
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        TextureCache::getInstance()->removeUnusedTextures();
    });
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace detail
}  // namespace engine

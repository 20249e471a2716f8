#include "ResourceCaches.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>

#include "engine/AnimationCache.h"
#include "engine/BitmapLabel.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace engine {
namespace detail {

void ensureCachePurger() {
    // The director is torn down with every shutdown; the next one gets the hook again.
    static std::atomic<unsigned> registeredFor{~0u};
    const unsigned life = Lifecycle::generation();
    if (registeredFor.exchange(life) == life) return;
    Director::getInstance()->addCachePurger([] {
        AnimationCache::getInstance()->removeUnusedAnimations();
        BMFontConfiguration::removeUnusedConfigurations();
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        TextureCache::getInstance()->removeUnusedTextures();
    });
}

bool readResourceFile(const std::string& path, std::string& out, size_t limit, bool truncate) {
    out.clear();
    if (path.empty()) return false;
    const std::string full = EngineFileUtils::getInstance()->fullPath(path);
    struct stat info;
    if (::stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (static_cast<unsigned long long>(info.st_size) > limit && !truncate) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    out.resize(std::min<size_t>(limit, static_cast<size_t>(info.st_size)));
    in.read(&out[0], static_cast<std::streamsize>(out.size()));
    out.resize(static_cast<size_t>(in.gcount()));
    return true;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace detail
}  // namespace engine

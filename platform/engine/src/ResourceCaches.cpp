#include "ResourceCaches.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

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
    // A fifo or a device would block or never end: refused before any read. Opening one for
    // reading without O_NONBLOCK could itself wait for a writer.
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        (static_cast<unsigned long long>(info.st_size) > limit && !truncate)) {
        ::close(fd);
        return false;
    }
    out.resize(std::min<size_t>(limit, static_cast<size_t>(info.st_size)));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, &out[got], out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a file cut short meanwhile gives what was there
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return true;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace detail
}  // namespace engine

/*
 * Shows the picture behind a URL, from the image cache when it is there, otherwise a placeholder
 * that is replaced once the download ends. The create functions all lead to initCommon, which
 * either loads the cached file or starts a DownloadableContent job with the sprite as delegate;
 * onComplete later swaps the texture. Lookup and download use the same path built from the URL, so
 * a finished download is found by the next sprite with that URL.
 */
#include "App/DownloadableSprite.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include <openssl/evp.h>

#include <algorithm>

#include "App/FileUtils.h"
#include "UI/LoadingSpin.h"
#include "engine/FileUtils.h"
#include "engine/Texture.h"
#include "foundation/Hex.h"
#include "foundation/OpenSsl.h"

namespace {

// Joined to the cache path and the file name by plain concatenation, hence the closing slash.
constexpr const char* kCacheFolder = "bingo_image_cache/";

}  // namespace

DownloadableSprite* DownloadableSprite::createWithURL(const std::string& url, const char* placeholderFile,
                                                      bool showIndicator) {
    return createWithURL(url, engine::Rect(), placeholderFile, showIndicator);
}

DownloadableSprite* DownloadableSprite::createWithURL(const std::string& url, const engine::Rect& target,
                                                      const char* placeholderFile, bool showIndicator) {
    return created(new DownloadableSprite(), &DownloadableSprite::initWithURL, url, target, placeholderFile,
                   showIndicator);
}

DownloadableSprite* DownloadableSprite::createWithURLSpriteFrameName(const std::string& url, const char* frameName,
                                                                     bool showIndicator) {
    return createWithURLSpriteFrameName(url, engine::Rect(), frameName, showIndicator);
}

DownloadableSprite* DownloadableSprite::createWithURLSpriteFrameName(const std::string& url, const engine::Rect& target,
                                                                     const char* frameName, bool showIndicator) {
    return created(new DownloadableSprite(), &DownloadableSprite::initWithURLSpriteFrameName, url, target, frameName,
                   showIndicator);
}

bool DownloadableSprite::initWithURL(const std::string& url, const engine::Rect& target, const char* placeholderFile,
                                     bool showIndicator) {
    return initCommon(url, target, placeholderFile, nullptr, showIndicator);
}

bool DownloadableSprite::initWithURLSpriteFrameName(const std::string& url, const engine::Rect& target,
                                                    const char* frameName, bool showIndicator) {
    return initCommon(url, target, nullptr, frameName, showIndicator);
}

DownloadableSprite::~DownloadableSprite() {
    // The job holds a plain pointer to this sprite and may outlive it; with the pointer cleared,
    // the download still finishes and fills the cache.
    if (content_) content_->setDelegate(nullptr);
}

// Gives a URL a name without slashes or other characters a file name cannot hold. Any failed step
// answers with an empty string, which constructImageFilePath turns into no path.
std::string DownloadableSprite::md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    foundation::MdCtxPtr context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return std::string();
    }
    return foundation::toHex(digest, length);
}

std::string DownloadableSprite::getImageCachePath() {
    std::string cache = engine::EngineFileUtils::getInstance()->getCachePath();
    if (cache.empty()) return std::string();
    std::string folder = cache + kCacheFolder;
    if (!FileUtils::DirectoryExists(folder)) FileUtils::MakeDirectory(folder);
    return folder;
}

std::string DownloadableSprite::constructImageFilePath(const std::string& url) {
    std::string folder = getImageCachePath();
    std::string digest = md5Hex(url);
    if (folder.empty() || digest.empty()) return std::string();
    return folder + digest;
}

// Also builds a sprite from the file, so one that exists but cannot be loaded as a picture does
// not count.
bool DownloadableSprite::isSpriteDownloaded(const std::string& url) {
    std::string path = constructImageFilePath(url);
    return !path.empty() && FileUtils::FileExists(path) && engine::Sprite::create(path) != nullptr;
}

bool DownloadableSprite::hasTargetSize() const {
    return target_.origin.x != 0 || target_.origin.y != 0 || target_.size.width != 0 || target_.size.height != 0;
}

void DownloadableSprite::scaleToFit() {
    const engine::Size& image = getContentSize();
    if (image.width <= 0 || image.height <= 0) return;
    // The smaller ratio keeps the whole picture inside the target: 200x100 into 100x100 gives
    // min(0.5, 1) = 0.5, shown as 100x50.
    setScale(std::min(target_.size.width / image.width, target_.size.height / image.height));
}

bool DownloadableSprite::initCommon(const std::string& url, const engine::Rect& target, const char* placeholderFile,
                                    const char* frameName, bool showIndicator) {
    target_ = target;
    std::string path = constructImageFilePath(url);
    // A cached file that does not load falls through to a new download onto the same path.
    if (!path.empty() && FileUtils::FileExists(path) && initWithFile(path)) {
        if (hasTargetSize()) scaleToFit();
        return true;
    }

    // Without a cache path there is no download, and the sprite stays on its placeholder.
    if (!path.empty()) {
        content_ = engine::RefPtr<DownloadableContent>::adopt(new DownloadableContent(url, path, this));
        // Refused for an empty URL; init then fails and create returns null.
        if (!DownloadManager::getInstance()->downloadAsync(content_)) {
            content_->setDelegate(nullptr);
            content_ = nullptr;
            return false;
        }
    }

    bool placeholder = false;
    if (frameName) {
        placeholder = true;
        // If this fails, created drops the object and the destructor detaches it from any download
        // already started.
        if (!initWithSpriteFrameName(frameName)) return false;
    } else if (placeholderFile) {
        placeholder = true;
        if (!initWithFile(placeholderFile)) return false;
    } else if (!initWithFile(assets::kEmptyPicture)) {
        return false;
    }

    // The caller's placeholder is scaled like a real picture; the empty one just takes the
    // target's size.
    if (hasTargetSize()) {
        if (placeholder)
            scaleToFit();
        else
            setContentSize(target_.size);
    }

    // The indicator turns while the image is on its way; without a download nothing arrives.
    if (showIndicator && content_) {
        LoadingSpin* spin = LoadingSpin::create();
        if (spin) {
            const engine::Size& size = getContentSize();
            spin->setPosition(engine::Point(size.width / 2, size.height / 2));
            addChild(spin, 1, kBusyIndicatorTag);
            spin->startAnimating();
        }
    }
    return true;
}

void DownloadableSprite::onComplete(DownloadableContent* content, DownloadManager::ErrorCode errorCode) {
    // Done before the result is checked, so the indicator also goes when the download failed and
    // the placeholder stays.
    if (getChildByTag(kBusyIndicatorTag)) removeChildByTag(kBusyIndicatorTag, true);
    if (errorCode != DownloadManager::kDownloadOK || !content) return;
    engine::Texture* texture = engine::TextureCache::getInstance()->addImage(content->getTargetFile());
    if (!texture) return;
    setTexture(texture);
    engine::Size size = texture->getContentSize();
    // The texture rectangle and the scale still fit the placeholder, so both are worked out anew
    // from the new picture's size.
    setTextureRect(engine::Rect(0, 0, size.width, size.height));
    if (hasTargetSize()) scaleToFit();
}

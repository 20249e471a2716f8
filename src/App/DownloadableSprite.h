#pragma once

#include <string>

#include "App/DownloadManager.h"
#include "engine/Geometry.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"

// A sprite that shows an image fetched from a URL (player pictures, event posters, promotion art).
//
// The image cache is "bingo_image_cache/" in the app's cache folder; a URL's file there is named
// by the lowercase hex MD5 of the whole URL and holds the downloaded bytes. When the URL's file is
// in the cache and loads, the sprite shows it at once. Otherwise it shows a placeholder (a sprite
// frame, a file, or "Images/Common/empty.png"), with a spinning busy indicator (tag 101) when
// asked, downloads the image into the cache and swaps it in when the download completes; a failed
// download leaves the placeholder. Without a cache folder nothing is cached or downloaded and the
// placeholder stays.
//
// With a target rectangle the image is scaled uniformly to fit its size (the smaller of the two
// ratios); a sprite without a placeholder then takes the target size until its image arrives.
// A sprite that goes away before its download completes is not called; the file still lands.
class DownloadableSprite : public engine::Sprite, public DownloadManagerDelegateProtocol {
public:
    static constexpr int kBusyIndicatorTag = 101;

    // Autoreleased; null when initialisation fails.
    static DownloadableSprite* createWithURL(const std::string& url, const char* placeholderFile, bool showIndicator);
    static DownloadableSprite* createWithURL(const std::string& url, const engine::Rect& target,
                                             const char* placeholderFile, bool showIndicator);
    static DownloadableSprite* createWithURLSpriteFrameName(const std::string& url, const char* frameName,
                                                            bool showIndicator);
    // A null frame name behaves as createWithURL without a placeholder file.
    static DownloadableSprite* createWithURLSpriteFrameName(const std::string& url, const engine::Rect& target,
                                                            const char* frameName, bool showIndicator);

    bool initWithURL(const std::string& url, const engine::Rect& target, const char* placeholderFile,
                     bool showIndicator);
    bool initWithURLSpriteFrameName(const std::string& url, const engine::Rect& target, const char* frameName,
                                    bool showIndicator);

    // The cache folder (made when missing); "" without a cache folder.
    static std::string getImageCachePath();
    // The URL's cache file; "" without a cache folder.
    static std::string constructImageFilePath(const std::string& url);
    // Whether the URL's cache file exists and loads as a sprite.
    static bool isSpriteDownloaded(const std::string& url);
    // The lowercase hex MD5 of the text's bytes.
    static std::string md5Hex(const std::string& text);

    void onComplete(DownloadableContent* content, DownloadManager::ErrorCode errorCode) override;

    // The pending or finished download; null when the image came from the cache.
    DownloadableContent* getContent() const { return content_; }

protected:
    DownloadableSprite() = default;
    ~DownloadableSprite() override;

private:
    bool initCommon(const std::string& url, const engine::Rect& target, const char* placeholderFile,
                    const char* frameName, bool showIndicator);
    bool hasTargetSize() const;
    void scaleToFit();

    engine::RefPtr<DownloadableContent> content_;
    engine::Rect target_;
};

#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"

namespace engine {

enum class ImageFormat { Unknown, Png, Jpeg };

// The pixel size of a PNG (from its IHDR chunk) or a JPEG (from its first SOFn frame header).
// Nothing is decoded. False for other formats, truncated headers and zero sizes.
bool readImageSize(const unsigned char* data, size_t size, unsigned& width, unsigned& height,
                   ImageFormat* format = nullptr);

// A picture. Headless: it has a size and a few recorded settings but no pixel data. Its size in
// points is its size in pixels divided by the director's content scale factor, unless it was
// made with a size in points (text pictures and render textures).
class Texture : public Object {
public:
    // A picture of the given pixel size; `key` is the name the texture cache files it under.
    static Texture* createWithPixels(unsigned pixelsWide, unsigned pixelsHigh, bool premultipliedAlpha = true,
                                     const std::string& key = "");
    // A picture whose size in points is fixed (it may be fractional); the pixel size is the
    // point size times the content scale, rounded up.
    static Texture* createWithContentSize(const Size& points, const std::string& key = "");

    unsigned getPixelsWide() const { return pixelsWide_; }
    unsigned getPixelsHigh() const { return pixelsHigh_; }
    Size getContentSize() const;
    Size getContentSizeInPixels() const {
        return Size(static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_));
    }
    const std::string& getKey() const { return key_; }

    // Smooth (linear) or sharp (nearest) filtering; only remembered.
    void setAntiAliasTexParameters() { antiAliased_ = true; }
    void setAliasTexParameters() { antiAliased_ = false; }
    bool isAntiAliased() const { return antiAliased_; }

    bool hasPremultipliedAlpha() const { return premultipliedAlpha_; }

    // How compressed textures are to be treated; only remembered.
    static void setPvrPremultipliedAlpha(bool premultiplied);
    static bool isPvrPremultipliedAlpha();

private:
    Texture() = default;
    unsigned pixelsWide_ = 0, pixelsHigh_ = 0;
    bool hasPointSize_ = false;
    Size pointSize_;
    bool premultipliedAlpha_ = true;
    bool antiAliased_ = true;
    std::string key_;
};

// Image files by resolved path. Sizes come from the file headers; a missing file or another
// format gives null. The cache holds one reference to each texture; removeUnusedTextures drops
// those nobody else holds.
class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture of the image (name resolved through the file utilities), loading it once.
    Texture* addImage(const std::string& path);
    // The texture filed under the path (or its resolved form), or null.
    Texture* textureForKey(const std::string& path) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& path);
    void removeUnusedTextures();
    void removeAllTextures();
    // Re-created surface: only recorded.
    void reloadAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

private:
    friend class Singleton<TextureCache>;
    TextureCache() = default;
    std::map<std::string, RefPtr<Texture>> textures_;
    std::set<std::string> reported_;  // unusable images, logged once
};

}  // namespace engine

/*
 * Reads image dimensions from PNG and JPEG headers, without decoding pixels, and caches one
 * Texture per resolved path. TextureCache::addImage resolves the path, returns a cached entry if
 * there is one, and otherwise reads the start of the file and passes it to readImageSize. A
 * Texture carries sizes, an alpha flag and its key. Its content size is either fixed in points at
 * creation or worked out from pixels with the Director's content scale factor.
 */
#include "engine/Texture.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ResourceCaches.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GL.h"
#include "engine/standin/Create.h"
#include "engine/standin/Log.h"

namespace engine {

namespace {

bool pvrPremultiplied = false;

// Each byte is widened to unsigned before the shift; as a signed int, a first byte of 0x80 or more
// would overflow when shifted by 24. Bytes 00 00 01 00 give 256.
unsigned be32(const unsigned char* p) {
    return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | unsigned(p[3]);
}
unsigned be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | unsigned(p[1]); }

bool pngSize(const unsigned char* data, size_t size, unsigned& w, unsigned& h) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the IHDR chunk: length (4), type (4), width (4), height (4).
    if (size < 24) return false;
    for (int i = 0; i < 8; ++i)
        if (data[i] != signature[i]) return false;
    // IHDR has to be the first chunk, which is what puts width and height at the fixed offsets 16
    // and 20.
    if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return false;
    w = be32(data + 16);
    h = be32(data + 20);
    return true;
}

bool isSofMarker(unsigned char m) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Walks the segments after the start marker until a frame header turns up. For FF D8 FF E0 00 10,
// pos is 4 at the length field, the length is 16, and the next marker is expected at 20.
bool jpegSize(const unsigned char* data, size_t size, unsigned& w, unsigned& h) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    size_t pos = 2;
    while (pos < size) {
        if (data[pos] != 0xFF) return false;
        while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= size) return false;
        unsigned char marker = data[pos++];
        // These markers stand alone with no length field, so the next marker follows at once.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9 || marker == 0xDA) return false;  // end or scan data before any frame
        if (pos + 2 > size) return false;
        unsigned length = be16(data + pos);
        // The length counts its own two bytes, so a smaller value is malformed, and 0 would leave
        // pos where it is.
        if (length < 2) return false;
        if (isSofMarker(marker)) {
            // length (2), precision (1), height (2), width (2)
            if (length < 7 || pos + 7 > size) return false;
            h = be16(data + pos + 3);
            w = be16(data + pos + 5);
            return true;
        }
        pos += length;
    }
    // Reached when the data runs out before a frame header.
    return false;
}

}  // namespace

// On failure width and height keep their old values, but format is still written: a PNG with width
// 0 reports Png and returns false.
bool readImageSize(const unsigned char* data, size_t size, unsigned& width, unsigned& height, ImageFormat* format) {
    unsigned w = 0, h = 0;
    ImageFormat found = ImageFormat::Unknown;
    if (data && pngSize(data, size, w, h))
        found = ImageFormat::Png;
    else if (data && jpegSize(data, size, w, h))
        found = ImageFormat::Jpeg;
    if (format) *format = found;
    if (found == ImageFormat::Unknown || w == 0 || h == 0) return false;
    width = w;
    height = h;
    return true;
}

// --- Texture ---

Texture* Texture::createWithPixels(unsigned pixelsWide, unsigned pixelsHigh, bool premultipliedAlpha,
                                   const std::string& key) {
    auto* t = new Texture();
    t->pixelsWide_ = pixelsWide;
    t->pixelsHigh_ = pixelsHigh;
    t->premultipliedAlpha_ = premultipliedAlpha;
    t->key_ = key;
    return createAutoreleased(t, true);
}

// Pixel sizes round up so that a fraction of a point is still covered: 10.5 points at scale 1.5 is
// 15.75, so 16 pixels. getContentSize still returns 10.5, not 16 / 1.5. Negative sizes become 0.
Texture* Texture::createWithContentSize(const Size& points, const std::string& key) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    auto* t = new Texture();
    t->hasPointSize_ = true;
    t->pointSize_ = Size(std::max(0.0f, points.width), std::max(0.0f, points.height));
    t->pixelsWide_ = static_cast<unsigned>(std::ceil(t->pointSize_.width * scale));
    t->pixelsHigh_ = static_cast<unsigned>(std::ceil(t->pointSize_.height * scale));
    t->key_ = key;
    return createAutoreleased(t, true);
}

// Worked out on each call, so a pixel-sized texture follows changes of the scale factor: 200
// pixels are 100 points at scale 2. The check on the scale prevents a division by zero.
Size Texture::getContentSize() const {
    if (hasPointSize_) return pointSize_;
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0) scale = 1;
    return Size(pixelsWide_ / scale, pixelsHigh_ / scale);
}

void Texture::setPvrPremultipliedAlpha(bool premultiplied) { pvrPremultiplied = premultiplied; }
bool Texture::isPvrPremultipliedAlpha() { return pvrPremultiplied; }

// --- TextureCache ---

namespace {
Singleton<TextureCache> gTextureCache("TextureCache");
}  // namespace

TextureCache* TextureCache::getInstance() {
    TextureCache* cache = gTextureCache.get();
    detail::ensureCachePurger();
    return cache;
}

// Returns null for an empty path or an image whose header cannot be used. Failures are not stored
// in textures_, so a later call tries the file again.
Texture* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    EngineFileUtils* files = EngineFileUtils::getInstance();
    const std::string& resolved = files->fullPathRef(path);
    {
        auto found = textures_.find(resolved);
        if (found != textures_.end()) return found->second;
    }
    const std::string full = resolved;  // copied before anything else resolves a name

    // The header is all that is read: the frame header of a JPEG comes after its metadata
    // segments, which are at most 64 KiB each.
    std::string head;
    unsigned w = 0, h = 0;
    ImageFormat format = ImageFormat::Unknown;
    if (!detail::readResourceFile(full, head, 512 * 1024, true) ||
        !readImageSize(reinterpret_cast<const unsigned char*>(head.data()), head.size(), w, h, &format)) {
        if (detail::firstTime(reported_, full))
            logLine(LogLevel::Warning, "TextureCache: cannot use image '" + path + "'");
        return nullptr;
    }
    // PNG images are marked as having premultiplied alpha, JPEG images are not. The resolved path
    // serves as both texture key and cache key, so different names for one file share a texture.
    Texture* texture = Texture::createWithPixels(w, h, format == ImageFormat::Png, full);
    textures_[full] = texture;
    return texture;
}

// The path is tried as given first, so a key that is already resolved needs no file lookup.
Texture* TextureCache::textureForKey(const std::string& path) const {
    auto found = textures_.find(path);
    if (found == textures_.end()) found = textures_.find(EngineFileUtils::getInstance()->fullPath(path));
    return found == textures_.end() ? nullptr : found->second;
}

// Matches by pointer, so the caller need not know the key, and scans to the end to drop every
// entry for the texture. erase returns the next valid iterator.
void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second == texture) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    if (!textures_.erase(path)) textures_.erase(EngineFileUtils::getInstance()->fullPath(path));
}

void TextureCache::removeUnusedTextures() { detail::eraseUnused(textures_); }
void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::reloadAllTextures() { gl::recordSurfaceCall("TextureCache::reloadAllTextures"); }

}  // namespace engine

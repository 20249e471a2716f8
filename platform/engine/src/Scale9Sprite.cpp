/*
 * Stretches a texture region to any size by cutting it into a 3 x 3 grid whose borders keep their
 * size. The file, frame and frame-name initialisers all end in initWithTexture(). updateBands()
 * turns the cap-inset rectangle into four clamped insets, and layoutParts() turns those and the
 * preferred size into source and destination rectangles. A change of region or insets needs both
 * calls in that order; a change of size needs only the second.
 */
#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/standin/Create.h"
#include "engine/standin/Log.h"

namespace engine {

Scale9Sprite* Scale9Sprite::create() {
    auto* s = new Scale9Sprite();
    return createAutoreleased(s, s->init());
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    auto* s = new Scale9Sprite();
    return createAutoreleased(s, s->initWithFile(file, Rect(), Rect()));
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return createAutoreleased(s, s->initWithFile(file, rect, capInsets));
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    auto* s = new Scale9Sprite();
    return createAutoreleased(s, s->initWithFile(file, Rect(), capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrameName(name, Rect());
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return createAutoreleased(s, s->initWithSpriteFrameName(name, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) { return createWithSpriteFrame(frame, Rect()); }

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return createAutoreleased(s, s->initWithSpriteFrame(frame, capInsets));
}

Scale9Sprite::~Scale9Sprite() = default;

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    return true;
}

bool Scale9Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated, const Rect& capInsets) {
    if (!texture || !init()) return false;
    texture_ = texture;
    // A rectangle with neither side positive selects the whole texture. One positive side is
    // enough for it to be used as given.
    rect_ = rect.size.width > 0 || rect.size.height > 0 ? rect : Rect(Point(), texture->getContentSize());
    rotated_ = rotated;
    capInsets_ = capInsets;
    updateBands();
    preferredSize_ = rect_.size;
    // The base method is called directly because the override goes through setPreferredSize(),
    // which would lay the parts out an extra time.
    Node::setContentSize(preferredSize_);
    layoutParts();
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture* texture = TextureCache::getInstance()->addImage(file);
    return texture && initWithTexture(texture, rect, false, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return frame && initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        logLine(LogLevel::Debug, "Scale9Sprite: no sprite frame '" + name + "'");
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    const Size preferred = preferredSize_;
    // A sprite that already shows something keeps its size when the frame changes; an empty one
    // takes the size of the frame.
    const bool keepSize = texture_ != nullptr;
    texture_ = frame->getTexture();
    rect_ = frame->getRect();
    rotated_ = frame->isRotated();
    // The old rectangle was in the old frame's texture coordinates, so it is dropped and the new
    // frame is cut into thirds. Custom insets must be set after this call.
    capInsets_ = Rect();
    updateBands();
    preferredSize_ = keepSize ? preferred : rect_.size;
    Node::setContentSize(preferredSize_);
    layoutParts();
    return true;
}

void Scale9Sprite::setPreferredSize(const Size& size) {
    // Negative sides become zero, which layoutParts() relies on when it scales the borders.
    preferredSize_ = Size(std::max(0.0f, size.width), std::max(0.0f, size.height));
    Node::setContentSize(preferredSize_);
    layoutParts();
}

void Scale9Sprite::setContentSize(const Size& size) { setPreferredSize(size); }

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    updateBands();
    layoutParts();
}

void Scale9Sprite::setInsetLeft(float inset) {
    insetLeft_ = inset;
    setInsetsFromBands();
}
void Scale9Sprite::setInsetTop(float inset) {
    insetTop_ = inset;
    setInsetsFromBands();
}
void Scale9Sprite::setInsetRight(float inset) {
    insetRight_ = inset;
    setInsetsFromBands();
}
void Scale9Sprite::setInsetBottom(float inset) {
    insetBottom_ = inset;
    setInsetsFromBands();
}

// Rebuilds the cap rectangle from the four insets and lets updateBands() derive them again, now
// clamped. For a 30 x 30 region at (100, 50) with left and right 10, top and bottom 5, the
// rectangle is (110, 55) sized 10 x 20, which gives the same insets back.
void Scale9Sprite::setInsetsFromBands() {
    capInsets_ = Rect(rect_.origin.x + insetLeft_, rect_.origin.y + insetTop_,
                      rect_.size.width - insetLeft_ - insetRight_, rect_.size.height - insetTop_ - insetBottom_);
    updateBands();
    layoutParts();
}

// Bands from the cap-inset rectangle (texture space: y grows downwards, like the atlas).
void Scale9Sprite::updateBands() {
    const float w = rect_.size.width, h = rect_.size.height;
    // An all-zero rectangle means no insets were given: a region 30 wide is cut into 10, 10 and
    // 10.
    if (capInsets_.size.width == 0 && capInsets_.size.height == 0 && capInsets_.origin.x == 0 &&
        capInsets_.origin.y == 0) {
        insetLeft_ = insetRight_ = w / 3;
        insetTop_ = insetBottom_ = h / 3;
        return;
    }
    auto clamp = [](float v, float hi) { return std::max(0.0f, std::min(v, hi)); };
    // Left and top are limited by the region first, then right and bottom by what remains, so
    // opposite insets never add up to more than the region. With a width of 30 and a cap rectangle
    // from 20 to 60, left is 20 and right is 30 - 60, raised to 0.
    insetLeft_ = clamp(capInsets_.origin.x - rect_.origin.x, w);
    insetTop_ = clamp(capInsets_.origin.y - rect_.origin.y, h);
    insetRight_ = clamp(rect_.getMaxX() - capInsets_.getMaxX(), w - insetLeft_);
    insetBottom_ = clamp(rect_.getMaxY() - capInsets_.getMaxY(), h - insetTop_);
}

void Scale9Sprite::layoutParts() {
    parts_.clear();
    if (!texture_) return;
    parts_.reserve(9);
    // Destination bands: the borders keep their size unless the preferred size is smaller than
    // both together, in which case they shrink in proportion and the centre vanishes.
    auto bands = [](float low, float high, float total, float out[3]) {
        const float borders = low + high;
        // With borders of 10 and 10, a total of 50 gives 10, 30, 10, while a total of 10 gives a
        // factor of 0.5 and so 5, 0, 5.
        if (total >= borders) {
            out[0] = low;
            out[1] = total - borders;
            out[2] = high;
        } else {
            const float f = borders > 0 ? total / borders : 0;
            out[0] = low * f;
            out[1] = 0;
            out[2] = high * f;
        }
    };
    float dx[3], dy[3];
    bands(insetLeft_, insetRight_, preferredSize_.width, dx);
    bands(insetBottom_, insetTop_, preferredSize_.height, dy);  // node space: bottom first
    const float sx[3] = {insetLeft_, rect_.size.width - insetLeft_ - insetRight_, insetRight_};
    // Texture rows from the top: top band, centre, bottom band.
    const float sy[3] = {insetTop_, rect_.size.height - insetTop_ - insetBottom_, insetBottom_};

    float y = 0;
    for (int row = 0; row < 3; ++row) {  // bottom, middle, top
        float x = 0;
        // Node space counts rows from the bottom and the texture from the top, so the bottom row
        // takes texture row 2. In a region 30 high cut into thirds, its source starts 20 below the
        // region's top.
        const int textureRow = 2 - row;
        float sourceY = rect_.origin.y;
        for (int k = 0; k < textureRow; ++k) sourceY += sy[k];
        float sourceX = rect_.origin.x;
        for (int col = 0; col < 3; ++col) {
            // Bands of zero size are pushed too, so there are nine parts whenever a texture is
            // set, ordered from the bottom left, row by row.
            parts_.push_back(Part{Rect(x, y, dx[col], dy[row]), Rect(sourceX, sourceY, sx[col], sy[textureRow])});
            x += dx[col];
            sourceX += sx[col];
        }
        y += dy[row];
    }
}

}  // namespace engine

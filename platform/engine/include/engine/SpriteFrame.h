#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"

namespace engine {

class Texture;
namespace detail {
struct PlistValue;
}

// A rectangle of a texture. The rectangle, offset and original size are in points (pixels divided
// by the content scale factor). A rotated frame is stored turned by 90 degrees in its atlas; its
// rectangle still has the size of the upright picture.
class SpriteFrame : public Object {
public:
    // The rectangle of an image file (null when the file cannot be used).
    static SpriteFrame* create(const std::string& file, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Point& offset,
                                          const Size& originalSize);
    ~SpriteFrame() override;

    const Rect& getRect() const { return rect_; }
    Rect getRectInPixels() const;
    Texture* getTexture() const { return texture_; }
    bool isRotated() const { return rotated_; }
    const Point& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

private:
    SpriteFrame() = default;
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Point offset_;
    Size originalSize_;
};

// Sprite frames by name, loaded from XML property-list sprite sheets (formats 0 to 3). A sheet is
// loaded once; a frame of a later sheet replaces an earlier one of the same name. A missing sheet
// or texture adds nothing and is logged once.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // The texture is the sheet's metadata "textureFileName" (beside the sheet), else the sheet's
    // name with ".plist" replaced by ".png".
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // Frames from a property-list document already in memory, filed under `sheetName`. Returns
    // the number of frames added (0 for a document that is not a sprite sheet).
    unsigned addSpriteFramesWithData(const std::string& document, Texture* texture, const std::string& sheetName);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Removes the frames the sheet added (those still filed under its name), unless a
    // SpriteSheetUse holds the sheet: then nothing goes.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    // Drops the frames no sprite or animation holds, but none of a sheet a SpriteSheetUse holds.
    void removeUnusedSpriteFrames();
    void removeAllSpriteFrames();
    // The SpriteSheetUse holds on the sheet.
    unsigned getSheetUsers(const std::string& plist) const;

    // The frame or null.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    bool isSheetLoaded(const std::string& plist) const;
    size_t getFrameCount() const { return frames_.size(); }

private:
    friend class Singleton<SpriteFrameCache>;
    friend class SpriteSheetUse;
    SpriteFrameCache() = default;
    struct Entry {
        RefPtr<SpriteFrame> frame;
        std::string sheet;
    };
    void addSpriteFramesFromSheet(const std::string& plist, const std::string* textureFile);
    unsigned addFrames(const detail::PlistValue& root, Texture* texture, const std::string& sheetName);
    void put(const std::string& name, SpriteFrame* frame, const std::string& sheet);
    void forgetSheet(const std::string& sheet);
    bool isSheetHeld(const std::string& full) const;
    // SpriteSheetUse: loads and counts a user (answers the sheet's full path); drops one.
    std::string takeSheetUse(const std::string& plist, const std::string* textureFile);
    void dropSheetUse(const std::string& full, bool unload);

    std::map<std::string, Entry> frames_;
    std::set<std::string> loadedSheets_;
    std::set<std::string> reported_;
    std::map<std::string, unsigned> sheetUsers_;  // by full path
    std::set<std::string> unloadWhenFree_;        // sheets to remove once their last user lets go
};

}  // namespace engine

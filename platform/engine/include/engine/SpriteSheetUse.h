#pragma once

#include <string>

namespace engine {

// One user's hold on a sprite sheet of the SpriteFrameCache (OBJECTS.md, "Shared sprite sheets").
// Taking it loads the sheet unless it is loaded already and counts one user of it; while a sheet
// has a user, neither a removal (SpriteFrameCache::removeSpriteFramesFromFile) nor the cache purge
// drops its frames. Letting go (destruction, reset) leaves the frames loaded for whoever comes
// next; unload() lets go and has the frames removed once no user holds the sheet: at once when it
// was the last one, else when the last of the others lets go (unless a new user takes a hold in
// between). A screen holds every sheet it draws from for its life, as members:
//
//   WinningPatternPopUp::WinningPatternPopUp() : atlas_(kAtlas) {}
//   WinningPatternPopUp::~WinningPatternPopUp() { atlas_.unload(); }
//
// Holds are counted per life of the engine: one taken before a Lifecycle::shutdown is let go
// without touching the next life's cache.
class SpriteSheetUse {
public:
    SpriteSheetUse() = default;
    explicit SpriteSheetUse(const std::string& plist);
    // The sheet with its texture named (as SpriteFrameCache::addSpriteFramesWithFile(plist, texture)).
    SpriteSheetUse(const std::string& plist, const std::string& textureFile);
    ~SpriteSheetUse();
    SpriteSheetUse(SpriteSheetUse&& other) noexcept;
    SpriteSheetUse& operator=(SpriteSheetUse&& other) noexcept;
    SpriteSheetUse(const SpriteSheetUse&) = delete;
    SpriteSheetUse& operator=(const SpriteSheetUse&) = delete;

    // Holds `plist` (loading it as above) in place of what was held. An empty name holds nothing.
    void hold(const std::string& plist);
    void hold(const std::string& plist, const std::string& textureFile);
    // Lets go; the frames stay.
    void reset();
    // Lets go; the sheet's frames go once no user holds it.
    void unload();
    bool holds() const { return !sheet_.empty(); }

private:
    void take(const std::string& plist, const std::string* textureFile);
    void letGo(bool unload);

    std::string sheet_;  // the sheet's full path; empty: nothing held
    unsigned life_ = 0;  // the Lifecycle generation the hold was taken in
};

}  // namespace engine

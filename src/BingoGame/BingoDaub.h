#pragma once

#include "App/AssetPaths.h"
#include "engine/Geometry.h"
#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"

class BingoCardCell;

// The mark on a daubed cell: the running round's room frame "daub.png". The class also owns the
// splash that plays when a daub counts, one animation shared by every card and kept in the
// engine's animation cache as "DaubAnimation" (25 frames of "Animations/DaubAnimation.plist",
// 0.75 s): built once behind a process-wide flag, dropped by every card's destructor and built
// again on the next use.
class BingoDaub : public engine::Sprite {
public:
    static constexpr const char* kAnimationName = "DaubAnimation";
    static constexpr const char* kAnimationPlist = assets::kDaubAnimationSheet;
    static constexpr const char* kAnimationTexture = assets::kDaubAnimationTexture;
    static constexpr unsigned kAnimationFrames = 25;
    static constexpr float kAnimationDuration = 0.75f;

    // Loads the room's sheet and makes the daub; null when the frame is missing.
    static BingoDaub* create();
    static BingoDaub* create(const engine::Point& position);
    bool init() override;

    // The daub's entrance: it pops in (0.15 s, then an elastic 0.7 s), with the splash into
    // `splashParent` after 0.33 s when asked, while the cell flashes and "Audio/Effects/daub" plays.
    void animateDaub(BingoCardCell* cell, engine::Node* splashParent, bool withSplash);

    // Plays the splash once at `position` in `parent` after `delay` (nothing without a parent or
    // when the animation cannot be had).
    static void playAnimationSprite(const engine::Point& position, float delay, engine::Node* parent);
    static void initDaubAnimation();
    static void cleanupDaubAnimation();
    static bool isDaubAnimationBuilt();
    // A batch of the splash sheet's texture (capacity 29) for the splash sprites.
    static engine::SpriteBatchNode* createBatchNode();
    static void playDaubSoundFX();

protected:
    BingoDaub() = default;
    virtual const char* frameName() const { return "daub.png"; }
    bool initWithRoomFrame();

private:
    engine::SpriteSheetUse roomSheet_;
};

// The daub on a special-pattern cell: the room frame "daubPattern.png".
class BingoPatternDaub : public BingoDaub {
public:
    static BingoPatternDaub* create();
    static BingoPatternDaub* create(const engine::Point& position);
    bool init() override;

protected:
    BingoPatternDaub() = default;
    const char* frameName() const override { return "daubPattern.png"; }
};

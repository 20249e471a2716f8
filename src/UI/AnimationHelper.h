#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Types.h"

namespace engine {
class Array;
class CallFuncND;
class Node;
}  // namespace engine

class BingoCardCell;

// What a ripple does on each cell, with that cell's delay.
using CellRippleFunction = std::function<void(BingoCardCell* cell, float delay)>;

// The game's reusable effects, so every screen moves the same way: attention effects that run
// for ever on a node (breathing, sudden squash, bounce and swing, hop, circling stars), one-shot
// effects (a wiggle, fly-to-and-fade, floating text over a card cell, a wheel of light rays), and
// frame animations loaded from sprite sheets (also from sheets split into numbered files) into the
// engine's animation cache. Everything is built from engine actions run on the node given; the
// helper keeps no state. Its one instance (created on first use, torn down by
// engine::Lifecycle::shutdown) is the target of the effects' call-back actions. Lengths marked
// "x s" in the comments are multiplied by the layout reader's resolution scale.
class AnimationHelper : public engine::Object {
public:
    static AnimationHelper* getInstance();

    // Removes the node from its parent, with cleanup (null: nothing).
    void removeSpriteCallback(engine::Node* node);
    // Turns the node by 90 degrees every 5 s, for ever (null: nothing).
    void _spinLightRotateHelper(engine::Node* node);

    // White outlined text ("fonts/impact.ttf", 23 x s, outline 2 x s) that pops in after `delay`,
    // turns gold, dips, then floats up and fades while its outline turns black and hides.
    static void showTextOverCell(const char* text, const engine::Point& position, int zOrder, float delay,
                                 engine::Node* parent);
    // After 0.2 s, a wiggle of -a, +2a, -2a, +2a, -a degrees, 0.1 s each.
    static void shakeSpriteOnce(engine::Node* node, float angle);

    // Loads the frames (from one sheet, or from numbered sheets with `multiSheet`) and stores an
    // animation of `frameCount` frames named by `frameFormat` (a "%s" for the name, then a "%d"
    // with optional zero padding and width, for firstIndex + k) under `name`, each frame
    // duration / frameCount long. A frame name must fit in 29 characters; a missing or too long
    // name unloads what was loaded and gives false, as do null names, no frames or a duration of
    // 0 or less.
    static bool initializeSpriteAnimation(const char* name, const char* textureFile, const char* plistFile,
                                          unsigned frameCount, float duration, bool multiSheet, const char* frameFormat,
                                          int firstIndex);
    // Both patterns hold "{n}": loads sheet 0, 1, 2, ... while both of its files exist. False when
    // a pattern is null or lacks "{n}".
    static bool loadMultiTexture(const char* plistPattern, const char* texturePattern);
    // Removes the frames of sheet 0, 1, 2, ... while its file exists. False when the pattern is
    // null or lacks "{n}".
    static bool removeMultiTexture(const char* plistPattern);
    static void cleanupSpriteAnimation(const char* name, const char* plistFile, bool multiSheet);
    // Runs the cached animation of that name on the node for ever; nothing when there is none.
    static void playAmbientAnimation(engine::Node* node, const char* name);

    // A wheel of `rayCount` rays (frame `rayFrame`, "spinlight.png" when null) around its base,
    // with an optional glow (`glowFrame`, "glowBall.png" when null; none for a glowScale of 0),
    // which grows in after `delay` and turns for ever; with a lifetime > 0 it fades out and
    // removes itself then. Not added to any parent; null when the ray frame is missing.
    static engine::Node* createSpinLightWheel(int rayCount, const engine::Color3B& colour, float scale, float delay,
                                              float glowScale, const engine::Point& position, const char* rayFrame,
                                              const char* glowFrame, float lifetime);
    // After `delay`: a step of 10 x s to the left, a flight to `target` while scaling to `scale`,
    // then a fade (with `callback` as it starts) and removal. Null node: nothing.
    static void flyToAndFade(engine::Node* node, const engine::Point& target, float scale, float delay,
                             engine::CallFuncND* callback);

    // Attention effects, for ever.
    static void suddenScale(engine::Node* node, float interval);
    static void ambientScale(engine::Node* node, float factor, float duration);
    static void bounceAndSwing(engine::Node* node);
    static void circulatingStars(engine::Node* parent, float width, float height, engine::Point start, int emissionRate,
                                 float sideDuration);
    static void jumpAndScale(engine::Node* node);

    // Calls `fn` on every cell of the start cell's card, ring by ring outward from the start
    // (neighbours above, left, below and right): the start cell with `delay`, ring k with
    // delay + k x step. Nothing for a null start cell or one on no card.
    static void rippleEffect(BingoCardCell* start, const CellRippleFunction& fn, float delay, float step);

    // The frame name `format` gives for (name, index), or "" when the format is not a "%s" then a
    // "%d" (with optional flags and width), or the name would not fit in 29 characters.
    static std::string frameName(const char* format, const char* name, int index);
};

// One ring of a ripple: calls `fn` with `delay` on each cell of `cells` not yet in `visitedMask`
// (bit = cell index) that is on a card, in order, marks it, and collects its unvisited neighbours
// into the next ring, which follows with delay + step.
void iterateCells(engine::Array* cells, const CellRippleFunction& fn, uint32_t visitedMask, float delay, float step);

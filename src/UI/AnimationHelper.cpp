/*
 * Builds engine actions that make nodes pulse, swing, fly or fade, and runs them on the node it is
 * given. Effects that use up their node end with removeNode, which calls back into the shared
 * helper object. Frame animations pass through two caches: initializeSpriteAnimation loads the
 * sheets and registers an animation by name, playAmbientAnimation looks that name up, and
 * cleanupSpriteAnimation removes both again. rippleEffect instead runs a function over
 * neighbouring bingo cells, ring by ring, with a delay that grows outwards.
 */
#include "UI/AnimationHelper.h"

#include <cmath>
#include <cstdio>

#include "App/AssetPaths.h"
#include "App/PositionUtils.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "UI/LabelWithStroke.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Array.h"
#include "engine/FileUtils.h"
#include "engine/ParticleSystem.h"
#include "engine/RefPtr.h"
#include "engine/RenderTexture.h"
#include "engine/Singleton.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

using engine::Node;
using engine::Point;

namespace {

engine::Singleton<AnimationHelper> gHelper("AnimationHelper");

// Frame names are at most this long.
constexpr size_t kMaxFrameName = 29;

// The closing step of a Sequence: it detaches the node the action runs on, so it must come after
// every step that still needs that node.
engine::FiniteTimeAction* removeNode() {
    return engine::CallFuncN::create(AnimationHelper::getInstance(),
                                     engine::handler(&AnimationHelper::removeSpriteCallback));
}

// The pattern with its first "{n}" replaced by n; false when it has none.
bool numbered(const char* pattern, int n, std::string& out) {
    if (!pattern) return false;
    std::string text(pattern);
    const size_t at = text.find("{n}");
    // A pattern without the mark leaves out untouched.
    if (at == std::string::npos) return false;
    out = text.replace(at, 3, std::to_string(n));
    return true;
}

bool fileExists(const std::string& name) {
    auto* files = engine::EngineFileUtils::getInstance();
    return files->isFileExists(files->fullPath(name));
}

}  // namespace

AnimationHelper* AnimationHelper::getInstance() { return gHelper.get(); }

void AnimationHelper::removeSpriteCallback(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void AnimationHelper::_spinLightRotateHelper(Node* node) {
    // An endless action cannot be a step of a Sequence, so the light wheel starts this one from a
    // callback at its end. It turns 90 degrees in 5 seconds, which is 18 degrees a second.
    if (node) node->runAction(engine::RepeatForever::create(engine::RotateBy::create(5, 90)));
}

// --- Attention effects ---

void AnimationHelper::ambientScale(Node* node, float factor, float duration) {
    // A zero factor has no reciprocal to scale back with.
    if (!node || factor == 0) return;
    // The second step undoes the first, for example 1.05 and then 1 / 1.05, so the node keeps its
    // own base scale however often the pair repeats.
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleBy::create(duration, factor), engine::ScaleBy::create(duration, 1 / factor), nullptr)));
}

void AnimationHelper::suddenScale(Node* node, float interval) {
    if (!node) return;
    // Each squash is followed by its reciprocal: 0.9, 1 / 0.9, 1.1 and 1 / 1.1 multiply to 1
    // across the width, and the height works the same way. The node is back at its own scale
    // before the next wait.
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(interval), engine::ScaleBy::create(0.1f, 0.9f, 1.1f),
        engine::ScaleBy::create(0.01f, 1 / 0.9f, 1 / 1.1f), engine::ScaleBy::create(0.1f, 1.1f, 0.9f),
        engine::ScaleBy::create(0.1f, 1 / 1.1f, 1 / 0.9f), nullptr)));
}

void AnimationHelper::bounceAndSwing(Node* node) {
    if (!node) return;
    constexpr float kRate = 1.35f;
    // The node starts 10 up and tilted by -10, so the relative steps below move it between that
    // height and its old place, and swing it from -10 to 10 degrees. The lift is added to the
    // current position, so a second call raises the node by another 10.
    node->setPosition(node->getPosition() + Point(0, 10));
    node->setRotation(-10);
    auto ease = [](engine::ActionInterval* action) { return engine::EaseInOut::create(action, kRate); };
    auto* bounce = engine::Sequence::create(
        ease(engine::MoveBy::create(0.6f, Point(0, -10))), ease(engine::MoveBy::create(0.6f, Point(0, 10))),
        ease(engine::MoveBy::create(0.6f, Point(0, -10))), ease(engine::MoveBy::create(0.6f, Point(0, 10))), nullptr);
    auto* swing = engine::Sequence::create(ease(engine::RotateBy::create(1.2f, 20)),
                                           ease(engine::RotateBy::create(1.2f, -20)), nullptr);
    // Both halves last 2.4 seconds (4 x 0.6 and 2 x 1.2), so they stay in step when repeated.
    node->runAction(engine::RepeatForever::create(engine::Spawn::create(bounce, swing, nullptr)));
}

void AnimationHelper::jumpAndScale(Node* node) {
    if (!node) return;
    // ScaleTo sets absolute values, so a node with another scale ends up at 1 after its first
    // jump. The jump itself is relative and returns to where it began.
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(3), engine::MoveBy::create(0.05f, Point(0, 20)),
        engine::MoveBy::create(0.05f, Point(0, -20)), engine::ScaleTo::create(0.08f, 0.9f, 1.1f),
        engine::ScaleTo::create(0.08f, 1.1f, 0.9f), engine::ScaleTo::create(0.08f, 0.9f, 1.1f),
        engine::ScaleTo::create(0.08f, 1, 1), nullptr)));
}

void AnimationHelper::circulatingStars(Node* parent, float width, float height, Point start, int emissionRate,
                                       float sideDuration) {
    if (!parent) return;
    engine::Texture* texture = engine::TextureCache::getInstance()->addImage(assets::kStarParticle);
    if (!texture) return;
    auto* stars = engine::FlowerParticlePreset::createWithTotalParticles(250);
    if (!stars) return;
    stars->setTexture(texture);
    // The start point is used as given, while the width and height below go through
    // PositionUtils::scaled.
    stars->setPosition(start + Point(-2.5f, -2.5f));
    stars->setAnchorPoint(Point(0.5f, 0.5f));
    stars->setStartSize(PositionUtils::scaled(15));
    stars->setStartSizeVar(PositionUtils::scaled(5));
    stars->setEmissionRate(static_cast<float>(emissionRate));
    // With a fixed life of 0.6 seconds, an emission rate of 100 keeps about 60 stars alive. The
    // limit of 250 is reached at a rate of roughly 417.
    stars->setLife(0.6f);
    stars->setLifeVar(0);
    stars->setTangentialAccel(0);
    stars->setTangentialAccelVar(0);
    stars->setSpeed(40);
    stars->setStartColor(engine::Color4F(1.0f, 0.588f, 1.0f, 1.0f));
    stars->setStartColorVar(engine::Color4F(1.0f, 0.588f, 1.0f, 0.5f));
    stars->setEndColor(engine::Color4F(0, 0, 0, 1));
    stars->setEndColorVar(engine::Color4F(0, 0, 0, 0));
    parent->addChild(stars, -1);
    const float w = PositionUtils::scaled(width), h = PositionUtils::scaled(height);
    // Up, right, down and left add up to zero, so the emitter closes its rectangle and can repeat
    // without drifting. Every side takes sideDuration, so the stars travel faster along the longer
    // sides.
    stars->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(sideDuration, Point(0, h)), engine::MoveBy::create(sideDuration, Point(w, 0)),
        engine::MoveBy::create(sideDuration, Point(0, -h)), engine::MoveBy::create(sideDuration, Point(-w, 0)),
        nullptr)));
}

// --- One-shot effects ---

void AnimationHelper::shakeSpriteOnce(Node* node, float angle) {
    if (!node) return;
    // The turns add up to zero. With an angle of 10 the node passes through -10, 10, -10 and 10
    // relative to its start, then returns to it.
    node->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.2f), engine::RotateBy::create(0.1f, -angle),
        engine::RotateBy::create(0.1f, 2 * angle), engine::RotateBy::create(0.1f, -2 * angle),
        engine::RotateBy::create(0.1f, 2 * angle), engine::RotateBy::create(0.1f, -angle), nullptr));
}

void AnimationHelper::flyToAndFade(Node* node, const Point& target, float scale, float delay,
                                   engine::CallFuncND* callback) {
    if (!node) return;
    engine::FiniteTimeAction* fade = engine::FadeOut::create(0.3f);
    // The callback runs alongside the fade, so it fires as the fade begins, at delay + 0.55
    // seconds, while the node is still in its parent. Removal follows at delay + 0.85.
    if (callback) fade = engine::Spawn::create(fade, callback, nullptr);
    node->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::MoveBy::create(0.2f, Point(PositionUtils::scaled(-10), 0)),
        engine::Spawn::create(engine::MoveTo::create(0.3f, target), engine::ScaleTo::create(0.3f, scale), nullptr),
        engine::DelayTime::create(0.05f), fade, removeNode(), nullptr));
}

void AnimationHelper::showTextOverCell(const char* text, const Point& position, int zOrder, float delay, Node* parent) {
    if (!text || !parent) return;
    LabelWithStroke* label =
        LabelWithStroke::create(engine::Color3B::WHITE, position, PositionUtils::scaled(2), engine::Color3B::WHITE,
                                text, assets::kImpactFont, PositionUtils::scaled(23));
    if (!label) return;
    // Scale 0 keeps the text invisible until the delay has passed.
    label->setScale(0);
    parent->addChild(label, zOrder);
    // Growing, tinting and dipping take 1 second after the delay; the rise with its fade takes
    // 0.35 more, and then the label removes itself.
    label->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::ScaleTo::create(0.4f, 1), engine::TintTo::create(0.3f, 255, 201, 11),
        engine::MoveBy::create(0.3f, Point(0, PositionUtils::scaled(-10))),
        engine::Spawn::create(engine::FadeOut::create(0.35f),
                              engine::MoveBy::create(0.35f, Point(0, PositionUtils::scaled(60))), nullptr),
        removeNode(), nullptr));
    // The stroke runs on its own clock: it starts to darken 0.5 seconds after the delay and hides
    // at 1.05, just after the label begins its rise at 1.0.
    label->runActionOnStroke(
        engine::Sequence::create(engine::DelayTime::create(delay + 0.5f), engine::TintTo::create(0.3f, 0, 0, 0),
                                 engine::DelayTime::create(0.25f), engine::Hide::create(), nullptr));
}

Node* AnimationHelper::createSpinLightWheel(int rayCount, const engine::Color3B& colour, float scale, float delay,
                                            float glowScale, const Point& position, const char* rayFrame,
                                            const char* glowFrame, float lifetime) {
    const std::string ray = rayFrame ? rayFrame : "spinlight.png";
    const std::string glow = glowFrame ? glowFrame : "glowBall.png";
    engine::Sprite* root = engine::Sprite::createWithSpriteFrameName(ray);
    // The root is itself the first ray, and the others become its children, so they follow its
    // position, turning and scaling. It is returned without a parent, and the caller has to add it
    // to the scene.
    if (!root) return nullptr;
    root->setPosition(position);
    root->setRotation(0);
    root->setAnchorPoint(Point(0.5f, 0));
    root->setColor(colour);
    // The bottom centre of the root in its own coordinates, which is also its anchor: all rays fan
    // out from the point the wheel turns about.
    const Point base(root->getContentSize().width / 2, 0);
    if (rayCount >= 2) {
        // Six rays give a step of 60 degrees: the root stands at 0 and the extra ones at 60 to
        // 300.
        const float step = static_cast<float>(360.0 / rayCount);
        for (int k = 1; k < rayCount; ++k) {
            engine::Sprite* extra = engine::Sprite::createWithSpriteFrameName(ray);
            if (!extra) continue;
            extra->setRotation(k * step);
            extra->setAnchorPoint(Point(0.5f, 0));
            extra->setPosition(base);
            extra->setColor(colour);
            root->addChild(extra);
        }
    }
    if (glowScale != 0) {
        if (engine::Sprite* ball = engine::Sprite::createWithSpriteFrameName(glow)) {
            ball->setPosition(base);
            ball->setScale(glowScale);
            ball->setAnchorPoint(Point(0.5f, 0.5f));
            root->addChild(ball);
        }
    }
    root->setScale(0);
    // The Spawn lasts as long as its longer part, 2 seconds. The wheel slows from 90 to 45 to 25
    // degrees a second, and 4 seconds after the delay the endless turn at 18 takes over.
    root->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::Spawn::create(engine::ScaleTo::create(0.3f, scale), engine::RotateBy::create(2, 180), nullptr),
        engine::RotateBy::create(1, 45), engine::RotateBy::create(1, 25),
        engine::CallFuncN::create(getInstance(), engine::handler(&AnimationHelper::_spinLightRotateHelper)), nullptr));
    // This sequence runs beside the one above, so the lifetime includes the delay: with a delay of
    // 1 and a lifetime of 3 the fade starts 2 seconds after the wheel appears. At zero or less the
    // wheel stays until its owner removes it.
    if (lifetime > 0)
        root->runAction(engine::Sequence::create(engine::DelayTime::create(lifetime), engine::FadeOut::create(0.2f),
                                                 removeNode(), nullptr));
    return root;
}

// --- Frame animations ---

std::string AnimationHelper::frameName(const char* format, const char* name, int index) {
    // Takes one "%s" followed by one "%d" or "%i" with an optional width: "%s_%03d.png" with
    // "star" and 7 gives "star_007.png". Anything else gives an empty string, which callers treat
    // as a failure.
    if (!format || !name) return "";
    // The format is the caller's constant; it is read here rather than handed to printf, so only
    // a name and a number can come out of it.
    std::string out;
    bool sawName = false, sawNumber = false;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        // A second "%s", or one after the number, falls through to the number parsing and is
        // refused there.
        if (*p == 's' && !sawName && !sawNumber) {
            out += name;
            sawName = true;
            continue;
        }
        bool zeroPad = false;
        if (*p == '0') {
            zeroPad = true;
            ++p;
        }
        // Digits are read only while the width is below 100, so it cannot exceed 999 or overflow.
        int width = 0;
        while (*p >= '0' && *p <= '9' && width < 100) width = width * 10 + (*p++ - '0');
        // A format that ends in a lone "%" is also refused here, before the loop could step past
        // the terminator.
        if ((*p != 'd' && *p != 'i') || sawNumber) return "";
        // Widened before negating, because the lowest int has no positive counterpart.
        std::string digits = std::to_string(index < 0 ? -static_cast<long long>(index) : index);
        const std::string sign = index < 0 ? "-" : "";
        const size_t length = sign.size() + digits.size();
        std::string padding = width > static_cast<int>(length) ? std::string(width - length, zeroPad ? '0' : ' ') : "";
        // Zeros go after the sign and spaces before it: -7 in a width of 4 becomes "-007" or "
        // -7".
        out += zeroPad ? sign + padding + digits : padding + sign + digits;
        sawNumber = true;
        if (out.size() > kMaxFrameName) return "";
    }
    if (!sawName || !sawNumber || out.size() > kMaxFrameName) return "";
    return out;
}

bool AnimationHelper::loadMultiTexture(const char* plistPattern, const char* texturePattern) {
    std::string plist, texture;
    if (!numbered(plistPattern, 0, plist) || !numbered(texturePattern, 0, texture)) return false;
    for (int n = 0; numbered(plistPattern, n, plist) && numbered(texturePattern, n, texture); ++n) {
        // Sheets are numbered from 0 without gaps: if 0, 1 and 3 exist, only 0 and 1 are loaded.
        if (!fileExists(plist) || !fileExists(texture)) break;
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, texture);
    }
    // True means only that both patterns were usable, even if no sheet was found.
    // initializeSpriteAnimation notices that case by its missing frames.
    return true;
}

bool AnimationHelper::removeMultiTexture(const char* plistPattern) {
    std::string plist;
    if (!numbered(plistPattern, 0, plist)) return false;
    // Walks the same numbers as the loading did, but looks only at the plist files, which must
    // still exist for their frames to be found.
    for (int n = 0; numbered(plistPattern, n, plist) && fileExists(plist); ++n)
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    return true;
}

bool AnimationHelper::initializeSpriteAnimation(const char* name, const char* textureFile, const char* plistFile,
                                                unsigned frameCount, float duration, bool multiSheet,
                                                const char* frameFormat, int firstIndex) {
    // Written as a negation so that a NaN duration is refused too.
    if (!name || !textureFile || !plistFile || frameCount == 0 || !(duration > 0)) return false;
    auto* frames = engine::SpriteFrameCache::getInstance();
    if (multiSheet) {
        if (!loadMultiTexture(plistFile, textureFile)) return false;
    } else {
        frames->addSpriteFramesWithFile(plistFile, textureFile);
    }
    auto* list = engine::Array::create();
    for (unsigned k = 0; k < frameCount; ++k) {
        const std::string frameKey = frameName(frameFormat, name, firstIndex + static_cast<int>(k));
        engine::SpriteFrame* frame = frameKey.empty() ? nullptr : frames->spriteFrameByName(frameKey);
        if (!frame) {
            // One missing frame fails the whole animation: the sheets are taken out of the cache
            // again and nothing is registered under the name.
            if (multiSheet)
                removeMultiTexture(plistFile);
            else
                frames->removeSpriteFramesFromFile(plistFile);
            return false;
        }
        list->addObject(frame);
    }
    // The duration covers one full pass, so 2 seconds over 20 frames shows each for 0.1.
    engine::AnimationCache::getInstance()->addAnimation(
        engine::Animation::createWithSpriteFrames(list, duration / static_cast<float>(frameCount)), name);
    return true;
}

void AnimationHelper::cleanupSpriteAnimation(const char* name, const char* plistFile, bool multiSheet) {
    if (name) engine::AnimationCache::getInstance()->removeAnimationByName(name);
    // Without a plist only the animation is dropped and its frames stay cached. multiSheet must
    // match the value used for loading, since it decides whether the name is read as a numbered
    // pattern.
    if (!plistFile) return;
    if (multiSheet)
        removeMultiTexture(plistFile);
    else
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistFile);
}

void AnimationHelper::playAmbientAnimation(Node* node, const char* name) {
    if (!node || !name) return;
    engine::Animation* animation = engine::AnimationCache::getInstance()->animationByName(name);
    // A name that was not registered, or has been cleaned up, leaves the node as it is.
    if (animation) node->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
}

void AnimationHelper::rippleEffect(BingoCardCell* start, const CellRippleFunction& fn, float delay, float step) {
    if (!start) return;
    engine::Array* first = engine::Array::create();
    first->addObject(start);
    // The start cell forms the first ring, and an empty mask lets the ripple reach every connected
    // cell with an index from 0 to 31.
    iterateCells(first, fn, 0, delay, step);
}

// A breadth-first walk. With a delay of 0 and a step of 0.1, the first cells get 0, their
// neighbours 0.1 and the next ring 0.2. Bits already set in visitedMask keep those cells out, and
// the ripple does not spread through them.
void iterateCells(engine::Array* cells, const CellRippleFunction& fn, uint32_t visitedMask, float delay, float step) {
    // Ring after ring; each ring holds its cells, so a function that drops a cell does no harm.
    engine::RefPtr<engine::Array> ring = cells;
    while (ring && ring->count() > 0) {
        engine::RefPtr<engine::Array> next = engine::Array::createWithCapacity(32);
        for (unsigned n = 0; n < ring->count(); ++n) {
            auto* cell = dynamic_cast<BingoCardCell*>(ring->objectAtIndex(n));
            if (!cell) continue;
            const int index = cell->cellIndex;
            // The mask has a bit for indices 0 to 31 only.
            if (index < 0 || index >= 32) continue;
            // Two cells of one ring can queue the same neighbour, as cells are marked only when
            // their turn comes. This test keeps the function from running twice on it.
            if (visitedMask & (1u << index)) continue;
            BingoCard* card = cell->getBingoCard();
            if (!card) continue;
            // Keeps the card alive through the function, because its neighbours are read
            // afterwards.
            engine::RefPtr<BingoCard> heldCard(card);
            if (fn) fn(cell, delay);
            visitedMask |= 1u << index;
            BingoCardCell* around[4] = {nullptr, nullptr, nullptr, nullptr};
            card->getNeighbouringCells(index, around[0], around[1], around[2], around[3]);
            for (BingoCardCell* neighbour : around) {
                if (!neighbour) continue;
                const int i = neighbour->cellIndex;
                // Leaves out cells already done. An index outside the mask is still queued, but is
                // skipped when its ring is walked.
                if (i >= 0 && i < 32 && (visitedMask & (1u << i))) continue;
                next->addObject(neighbour);
            }
        }
        // The walk ends once a ring adds no neighbours, which must happen because each cell
        // spreads only once.
        ring = next;
        delay += step;
    }
}

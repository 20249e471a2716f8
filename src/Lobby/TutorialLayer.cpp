/*
 * Builds the tutorial overlay with its parts hidden, reveals them on a timer and decides which
 * touches it keeps. Cut-out sprites feed two lists: the sprite array, which the tip's index counts
 * in, and the holes, which touchBegan tests. Cut-out rectangles feed only the holes, so a tip
 * cannot point at one. The usual order is create, addTips, then show.
 */
#include "Lobby/TutorialLayer.h"

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/TouchDispatcher.h"
#include "engine/Values.h"

#include "App/PositionUtils.h"
#include "UI/ArrowTips.h"
#include "UI/LabelWithStroke.h"

#include "BingoGame/InGameScene.h"
#include "Lobby/TutorialManager.h"

namespace {

constexpr engine::GLubyte kTintOpacity = 160;
constexpr float kHoleScale = 1.25f;
constexpr float kTipDelayAfterShow = 0.5f;
// Draw order within the layer: the tint lowest, the tip above it, the hostess and her bubble on
// top.
constexpr int kTintZ = 0;
constexpr int kTipZ = 2;
constexpr int kHostessZ = 3;

// The box of a cut-out sprite placed in window points, grown to 1.25 times its size.
engine::Rect holeOf(engine::Sprite* sprite) {
    // A box of 80 by 40 centred on (100, 50) becomes 100 by 50 with its origin at (50, 25). The
    // result is a snapshot: a sprite that moves later leaves its hole behind.
    const engine::Rect box = sprite->boundingBox();
    const float w = box.size.width * kHoleScale, h = box.size.height * kHoleScale;
    return engine::Rect(box.getMidX() - w / 2, box.getMidY() - h / 2, w, h);
}

}  // namespace

TutorialLayer* TutorialLayer::create(bool, const char* speech, bool, bool, const engine::Point& speechPoint,
                                     const engine::Size& speechSize, bool tint, int priority,
                                     engine::Array* cutOutSprites, engine::Array* cutOutRects, bool, bool) {
    return created(new TutorialLayer(), &TutorialLayer::initWithInfo, speech, speechPoint, speechSize, tint, priority,
                   cutOutSprites, cutOutRects);
}

// Defined here, where ArrowTips is a complete type; the header only declares the class that tip_
// refers to.
TutorialLayer::~TutorialLayer() = default;

bool TutorialLayer::initWithInfo(const char* speech, const engine::Point& speechPoint, const engine::Size& speechSize,
                                 bool tint, int priority, engine::Array* cutOutSprites, engine::Array* cutOutRects) {
    if (!engine::Layer::init()) return false;
    // Stored before touches are enabled, because registerWithTouchDispatcher reads it.
    priority_ = priority;
    speechPoint_ = speechPoint;
    withTint_ = tint;
    if (tint) {
        tint_ = engine::ColorLayer::create(engine::Color4B(0, 0, 0, kTintOpacity));
        if (tint_) {
            // Hidden until show; until then isTintShown is false and touches are not blocked by
            // the tint.
            tint_->setVisible(false);
            addChild(tint_, kTintZ);
        }
    }
    // Must exist before addHoles, which appends to it without a check.
    cutOutSprites_ = engine::Array::create();
    addHoles(cutOutSprites, cutOutRects);

    const float s = PositionUtils::getResolutionScale();
    // Held before the hostess is made, since her sprite is looked up by frame name.
    commonSheet_.hold(assets::kCommonSheet);  // the hostess
    hostess_ = engine::Sprite::createWithSpriteFrameName("hostess2.png");
    bubble_ = engine::Sprite::create(assets::kPopUpBoxPicture);
    if (bubble_) {
        bubble_->setPosition(speechPoint_);
        bubble_->setVisible(false);
        addChild(bubble_, kHostessZ);
        speechLabel_ = LabelWithStroke::create(engine::Color3B::BLACK, engine::Point(), 0, engine::Color3B::WHITE, "",
                                               assets::kGroboldFont, 14 * s, engine::Size(),
                                               engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
        // As a child of the bubble the label shows, hides and scales with it.
        if (speechLabel_) bubble_->addChild(speechLabel_, 1);
    }
    if (hostess_) {
        // She stands below the bubble's position by half the speech height plus 40 scaled points:
        // a height of 100 at scale 1 puts her 90 lower.
        hostess_->setPosition(speechPoint_ + engine::Point(0, -speechSize.height / 2 - 40 * s));
        hostess_->setVisible(false);
        addChild(hostess_, kHostessZ);
    }
    // Runs after the bubble and label are made, as it sizes the one and fills the other.
    updateSpeech(speech, speechSize, false);
    setTouchEnabled(true);
    return true;
}

void TutorialLayer::registerWithTouchDispatcher() {
    // A larger priority_ gives a lower number and an earlier turn: 2 registers at -130. The last
    // argument makes a touch claimed by touchBegan stop here.
    engine::Director::getInstance()->getTouchDispatcher()->addHandler(this, -128 - priority_, true);
}

void TutorialLayer::addHoles(engine::Array* sprites, engine::Array* rects) {
    if (sprites)
        for (engine::Object* o : *sprites)
            if (auto* sprite = dynamic_cast<engine::Sprite*>(o)) {
                cutOutSprites_->addObject(sprite);
                holes_.push_back(holeOf(sprite));
            }
    if (rects)
        for (engine::Object* o : *rects)
            if (auto* rect = dynamic_cast<engine::RectValue*>(o)) holes_.push_back(rect->getValue());
}

void TutorialLayer::updateCutOutSprites(engine::Array* sprites, engine::Array* rects, bool rebuild) {
    // The sprites are the whole list from now on (the tip's index counts in it); without a
    // rebuild only the sprites new to the list add holes.
    engine::RefPtr<engine::Array> before = cutOutSprites_;
    // A fresh array instead of emptying the old one: `before` is still needed for the comparison
    // below, and keeps the old list alive even if the caller passed that very array.
    cutOutSprites_ = engine::Array::create();
    if (rebuild) holes_.clear();
    if (sprites)
        for (engine::Object* o : *sprites) {
            auto* sprite = dynamic_cast<engine::Sprite*>(o);
            if (!sprite) continue;
            cutOutSprites_->addObject(sprite);
            // With A and B listed, passing B and C without a rebuild leaves holes for A, B and C
            // but a list of B and C. Index 0 then means B, so holes and list do not share indexes.
            if (rebuild || !before || !before->containsObject(sprite)) holes_.push_back(holeOf(sprite));
        }
    // Null for the sprites, which the loop above has already handled; passing them would list them
    // twice.
    addHoles(nullptr, rects);
}

bool TutorialLayer::isInHole(const engine::Point& p) const {
    for (const engine::Rect& hole : holes_)
        if (hole.containsPoint(p)) return true;
    return false;
}

bool TutorialLayer::touchBegan(engine::Touch* touch, engine::Event*) {
    if (!touch || !isVisible()) return false;
    // These steps come before the tint and hole checks, so a touch anywhere on the visible overlay
    // advances them. It is claimed even when there is no round scene to advance.
    const int state = TutorialManager::getInstance()->currTutorialState;
    if (state == TutorialManager::kTutorialStateTubeFill || state == TutorialManager::kTutorialStateMagicEgg ||
        state == TutorialManager::kTutorialStateBombBoost) {
        if (InGameScene* scene = InGameScene::sharedScene()) scene->nextTutorialStep();
        return true;
    }
    // Without the tint nothing is covered. Inside a hole the touch belongs to what lies below;
    // the speech bubble has no buttons.
    if (!isTintShown()) return false;
    return !isInHole(touch->getLocation());
}

void TutorialLayer::addTips(int cutOut, _TipsDirection direction) {
    // The old tip goes first, so an index out of range ends with no tip at all.
    removeTips();
    if (!cutOutSprites_ || cutOut < 0 || cutOut >= static_cast<int>(cutOutSprites_->count())) return;
    auto* sprite = dynamic_cast<engine::Sprite*>(cutOutSprites_->objectAtIndex(static_cast<unsigned>(cutOut)));
    if (!sprite) return;
    const bool fromRight = direction == kTipsDirectionLeft;
    tip_ = ArrowTips::create(fromRight ? kArrowDirectionLeft : kArrowDirectionRight);
    if (!tip_) return;
    const engine::Rect box = sprite->boundingBox();
    // The arrow head sits on the edge it comes from: for a box from x 100 to 180,
    // kTipsDirectionLeft puts it at 180, halfway up.
    tip_->setArrowHeadPos(engine::Point(fromRight ? box.getMaxX() : box.getMinX(), box.getMidY()));
    const float s = PositionUtils::getResolutionScale();
    if (LabelWithStroke* tap = LabelWithStroke::create(engine::Color3B::WHITE, engine::Point(), 1.5f * s,
                                                       engine::Color3B::BLACK, "TAP!", assets::kGroboldFont, 16 * s)) {
        const engine::Size size = tip_->getContentSize();
        tap->setPosition(engine::Point(size.width / 2, size.height + 10 * s));
        tip_->addChild(tap, 1);
    }
    tipCutOut_ = cutOut;
    addChild(tip_, kTipZ);
}

void TutorialLayer::showTips(float delay) {
    // The delayed call from show may fire after the tip was removed.
    if (tip_) tip_->show(delay);
}

void TutorialLayer::removeTips() {
    if (tip_) tip_->hide(true);
    tip_ = nullptr;
    tipCutOut_ = -1;
}

void TutorialLayer::showTipNow() { showTips(0); }

void TutorialLayer::show(float delay, bool withHostess) {
    setVisible(true);
    if (tint_) tint_->setVisible(true);
    // The tip's half second is fixed; `delay` times only the hostess. With a delay of 2, the tip
    // comes at 0.5 s and she at 2 s. The tip is looked up when the action fires, so one added in
    // between is shown too.
    runAction(engine::Sequence::create(engine::DelayTime::create(kTipDelayAfterShow),
                                       engine::CallFunc::create(this, engine::handler(&TutorialLayer::showTipNow)),
                                       nullptr));
    if (withHostess)
        runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                           engine::CallFunc::create(this, engine::handler(&TutorialLayer::showHostess)),
                                           nullptr));
}

void TutorialLayer::updateSpeech(const char* text, const engine::Size& size, bool) {
    speech_ = text ? text : "";
    speechSize_ = size;
    if (bubble_) {
        const engine::Size box = bubble_->getContentSize();
        // Guards the divisions below against a picture without size.
        if (box.width > 0 && box.height > 0) {
            // The content size ignores scaling, so repeated calls do not add up: a picture 200
            // wide and a speech 300 wide give 1.5 each time.
            bubble_->setScaleX(size.width / box.width);
            bubble_->setScaleY(size.height / box.height);
        }
    }
    if (speechLabel_) {
        LabelWithStroke::setLabelString(speechLabel_, speech_.c_str(), 0, engine::Color3B::WHITE);
        if (bubble_) {
            const engine::Size box = bubble_->getContentSize();
            // The centre is in the bubble's own unscaled units, so it holds at every speech size.
            speechLabel_->setPosition(engine::Point(box.width / 2, box.height / 2));
        }
    }
}

void TutorialLayer::showHostess() {
    if (hostess_) hostess_->setVisible(true);
    if (bubble_) bubble_->setVisible(true);
}

void TutorialLayer::hideHostess() {
    if (hostess_) hostess_->setVisible(false);
    if (bubble_) bubble_->setVisible(false);
}

void TutorialLayer::hideTint() {
    // From here on touches outside the holes also reach the nodes below, except in the steps that
    // touchBegan answers itself; show brings the tint back.
    if (tint_) tint_->setVisible(false);
}

bool TutorialLayer::isHostessShown() const {
    // Without a hostess picture the bubble alone decides.
    return hostess_ ? hostess_->isVisible() : bubble_ && bubble_->isVisible();
}

bool TutorialLayer::isTintShown() const { return tint_ && tint_->isVisible(); }

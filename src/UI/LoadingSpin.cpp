/*
 * Runs a stepwise turning spinner and a layer that blocks input around it. The layer's show and
 * hide drive the spinner's start and stop, and the animating flag makes repeated starts or stops
 * harmless. A hidden layer can be shown again as long as its owner keeps a reference to it.
 */
#include "UI/LoadingSpin.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SpriteFrame.h"
#include "engine/TouchDispatcher.h"

LoadingSpin* LoadingSpin::create() { return created(new LoadingSpin(), &LoadingSpin::init); }

bool LoadingSpin::init() {
    // The sheet has to be held before the frame is looked up by name.
    commonSheet_.hold(assets::kCommonSheet);
    if (!initWithSpriteFrameName("loadingspin.png")) return false;
    animating_ = false;
    return true;
}

void LoadingSpin::startAnimating() {
    if (animating_) return;
    animating_ = true;
    setVisible(true);
    runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::RotateBy::create(0, 30), engine::DelayTime::create(0.1f), nullptr)));
}

void LoadingSpin::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    // Ends every action on the spinner, including those started by other code.
    stopAllActions();
    setVisible(false);
}

void LoadingSpin::updateVisibility() {
    if (!animating_) setVisible(false);
}

LoadingSpinLayer* LoadingSpinLayer::create() { return created(new LoadingSpinLayer(), &LoadingSpinLayer::init); }

bool LoadingSpinLayer::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    spin_ = LoadingSpin::create();
    engine::ColorLayer* backdrop = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 170));
    // Added before the spinner, so the spinner draws over it.
    if (backdrop) addChild(backdrop);
    if (spin_) {
        spin_->setOpacity(150);
        const engine::Size size = getContentSize();
        spin_->setPosition(engine::Point(size.width / 2, size.height / 2));
        addChild(spin_);
    }
    setZOrder(kZOrder);
    return true;
}

void LoadingSpinLayer::show(engine::Layer* layer) {
    // A second show while the layer is up is ignored, even for another parent.
    if (!layer || getParent()) return;
    layer->addChild(this, kZOrder);
    if (spin_) spin_->startAnimating();
}

void LoadingSpinLayer::hide() {
    // Stopping first clears the animating flag; otherwise the next show would find it set and
    // leave the spinner still. Removal comes last because it may release the layer.
    if (spin_) spin_->stopAnimating();
    removeFromParentAndCleanup(true);
}

void LoadingSpinLayer::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addHandler(this, kHandlerPriority, true);
}

bool LoadingSpinLayer::touchBegan(engine::Touch*, engine::Event*) { return true; }

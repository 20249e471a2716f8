/*
 * Builds a one-item menu from a single sprite frame and attaches the effects asked for.
 * initWithInfo makes two sprites of the same frame, darkens one for the pressed state and wraps
 * both in a scaled menu item; particle effects then go on the normal sprite and motion effects on
 * the item. The menu owns the item as its child, and menuItem_ is a plain pointer to it that
 * setTarget uses to exchange the listener later.
 */
#include "UI/Button.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include "App/PositionUtils.h"
#include "App/RandomUtils.h"
#include "UI/AnimationHelper.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TouchDispatcher.h"

using engine::Point;

namespace {

constexpr float kPressedBrightness = 0.8f;

// The cast drops the fraction: 255 becomes 204, and 101 gives 80.8, stored as 80.
engine::GLubyte darker(engine::GLubyte channel) {
    return static_cast<engine::GLubyte>(static_cast<float>(channel) * kPressedBrightness);
}

// The node's colour and that of every descendant that has one, at 80 %.
void darken(engine::Node* node) {
    // A node without a colour is left as it is, but its children are still visited, so a plain
    // container does not stop the darkening.
    if (auto* coloured = dynamic_cast<engine::ColorOpacityProtocol*>(node)) {
        const engine::Color3B c = coloured->getColor();
        coloured->setColor(engine::Color3B(darker(c.r), darker(c.g), darker(c.b)));
    }
    engine::Array* children = node->getChildren();
    for (unsigned i = 0; i < children->count(); ++i) darken(static_cast<engine::Node*>(children->objectAtIndex(i)));
}

}  // namespace

Button* Button::create(const char* frameName, engine::Object* target, engine::MenuHandler selector, float scale,
                       bool breathing, bool circlingStars, bool sprinkles, bool bounceAndSwing, bool suddenPulse,
                       bool jumpAndScale, float breathingA, float breathingB) {
    return created(new Button(), &Button::initWithInfo, frameName, target, selector, scale, breathing, circlingStars,
                   sprinkles, bounceAndSwing, suddenPulse, jumpAndScale, breathingA, breathingB);
}

engine::ParticleSystem* Button::createSparkles() {
    // The texture is fetched first, so a missing picture ends the work before an emitter is made.
    engine::Texture* texture = engine::TextureCache::getInstance()->addImage(assets::kWhiteStarParticle);
    if (!texture) return nullptr;
    auto* sparkles = engine::ParticleSystem::createWithTotalParticles(250);
    if (!sparkles) return nullptr;
    const float s = PositionUtils::getResolutionScale();
    sparkles->setTexture(texture);
    sparkles->setEmitterMode(engine::ParticleSystem::Mode::Gravity);
    sparkles->setDuration(engine::ParticleSystem::kDurationInfinity);
    sparkles->setAutoRemoveOnFinish(true);
    // With 20 particles a second living 0.8 to 1.2 s, about 24 at most are alive together, well
    // below the 250 allotted.
    sparkles->setEmissionRate(20);
    sparkles->setLife(1);
    sparkles->setLifeVar(0.2f);
    sparkles->setSpeed(60 * s);
    sparkles->setSpeedVar(0);
    sparkles->setGravity(Point(0, 0));
    // Angle 0 with a variance of 180 covers the full circle, and without gravity the stars drift
    // straight outwards.
    sparkles->setAngle(0);
    sparkles->setAngleVar(180);
    sparkles->setPosVar(Point(5 * s, 5 * s));
    sparkles->setStartSize(45 * s);
    sparkles->setStartSizeVar(10 * s);
    sparkles->setEndSize(0);
    sparkles->setEndSizeVar(15 * s);
    sparkles->setStartSpin(10);
    sparkles->setStartSpinVar(50);
    sparkles->setEndSpin(-10);
    sparkles->setEndSpinVar(50);
    sparkles->setStartColor(engine::Color4F(1, 1, 1, 1));
    sparkles->setStartColorVar(engine::Color4F(0, 0, 0, 0.5f));
    sparkles->setEndColor(engine::Color4F(1, 1, 1, 1));
    sparkles->setEndColorVar(engine::Color4F(1, 0.251f, 1, 0.5f));
    sparkles->setBlendAdditive(false);
    return sparkles;
}

bool Button::initWithInfo(const char* frameName, engine::Object* target, engine::MenuHandler selector, float scale,
                          bool breathing, bool circlingStars, bool sprinkles, bool bounceAndSwing, bool suddenPulse,
                          bool jumpAndScale, float breathingA, float breathingB) {
    if (!Menu::init() || !frameName) return false;
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(frameName);
    engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!normal || !selected) return false;
    setButtonSprite(normal);
    darken(selected);

    // The picture's own size is unscaled, so a frame of 100 by 40 at scale 0.5 gives a size_ of 50
    // by 20.
    const engine::Size picture = normal->getContentSize();
    size_ = engine::Size(picture.width * scale, picture.height * scale);

    menuItem_ = engine::MenuItemSprite::create(normal, selected, target, selector);
    if (!menuItem_) return false;
    menuItem_->setScale(scale);
    menuItem_->setPosition(Point(0, 0));
    addChild(menuItem_);

    if (sprinkles) {
        if (engine::ParticleSystem* sparkles = createSparkles()) {
            sparkles->setPosition(Point(size_.width / 2, size_.height / 2));
            // The negative order draws the sparkles behind the picture; as a child of the sprite
            // they follow the item's scale and movement.
            normal->addChild(sparkles, -1);
        }
    }
    if (circlingStars) AnimationHelper::circulatingStars(normal, size_.width, size_.height, Point(0, 0), 80, 0.2f);
    // The motion effects run on the item and not on the menu, so a caller can place or move the
    // whole button without disturbing them.
    if (breathing) AnimationHelper::ambientScale(menuItem_, breathingA, breathingB);
    if (bounceAndSwing) {
        // Scaling and rotation now pivot on the middle of the bottom edge. The item's position
        // stays at the origin, so the picture stands above that point instead of being centred on
        // it.
        menuItem_->setAnchorPoint(Point(0.5f, 0));
        AnimationHelper::bounceAndSwing(menuItem_);
    }
    // The random part lets several buttons on one screen pulse at different intervals.
    if (suddenPulse) AnimationHelper::suddenScale(menuItem_, 5 + static_cast<float>(randrange(3)));
    if (jumpAndScale) AnimationHelper::jumpAndScale(menuItem_);
    return true;
}

// Replaces only the reference that getButtonSprite returns; the picture shown by the menu item
// stays the same.
void Button::setButtonSprite(engine::Sprite* sprite) { buttonSprite_ = sprite; }

void Button::setTarget(engine::Object* target, engine::MenuHandler selector) {
    // Without a successful initialisation there is no item, and the call does nothing.
    if (menuItem_) menuItem_->setTarget(target, selector);
}

void Button::registerWithTouchDispatcher() {
    // This takes the place of the base menu's registration, so priority and swallowing are both
    // decided here.
    engine::Director::getInstance()->getTouchDispatcher()->addHandler(this, kHandlerPriority, true);
}

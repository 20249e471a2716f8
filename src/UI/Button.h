#pragma once

#include "engine/Menu.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"

namespace engine {
class MenuItemSprite;
class ParticleSystem;
}  // namespace engine

// A picture button made from one sprite frame: a menu holding one sprite item whose pressed look
// is the same picture at 80 % brightness, optionally dressed with attention effects (sparkles,
// circling stars, breathing, bouncing, pulsing, jumping). It takes touches at priority -129, one
// step before the ordinary menus, and swallows them; it plays the menus' click sound.
class Button : public engine::Menu {
public:
    static constexpr int kHandlerPriority = -129;

    // Null when the frame is missing. An effect whose texture is missing is left out.
    static Button* create(const char* frameName, engine::Object* target, engine::MenuHandler selector, float scale,
                          bool breathing, bool circlingStars, bool sprinkles, bool bounceAndSwing, bool suddenPulse,
                          bool jumpAndScale, float breathingA, float breathingB);

    using engine::Menu::init;
    virtual bool initWithInfo(const char* frameName, engine::Object* target, engine::MenuHandler selector, float scale,
                              bool breathing, bool circlingStars, bool sprinkles, bool bounceAndSwing, bool suddenPulse,
                              bool jumpAndScale, float breathingA, float breathingB);

    virtual engine::Sprite* getButtonSprite() const { return buttonSprite_.get(); }
    virtual void setButtonSprite(engine::Sprite* sprite);

    // The sprite's size times the scale.
    const engine::Size& getSize() const { return size_; }
    void setTarget(engine::Object* target, engine::MenuHandler selector);
    engine::MenuItemSprite* getMenuItem() const { return menuItem_; }

    void registerWithTouchDispatcher() override;

    // The sparkle emitter the buttons use; null when its texture is missing.
    static engine::ParticleSystem* createSparkles();

private:
    engine::Size size_;
    engine::MenuItemSprite* menuItem_ = nullptr;  // a child
    engine::RefPtr<engine::Sprite> buttonSprite_;
};

/*
 * Assembles the engine's on/off switch from four pictures and two labels, then connects it to a
 * listener. The pictures are checked before the base class is initialised, so it is never handed a
 * null sprite, and the listener is attached only once that has succeeded.
 */
#include "UI/ControlSwitch.h"

#include "App/AssetPaths.h"
#include "App/Create.h"

#include "App/PositionUtils.h"
#include "engine/Control.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

ControlSwitch* ControlSwitch::create(engine::Object* target, engine::ControlHandler selector) {
    return created(new ControlSwitch(), &ControlSwitch::initWithTarget, target, selector);
}

bool ControlSwitch::initWithTarget(engine::Object* target, engine::ControlHandler selector) {
    engine::Sprite* mask = engine::Sprite::create(assets::kSwitchMaskPicture);
    engine::Sprite* on = engine::Sprite::create("Images/Common/switchOn.png");
    engine::Sprite* off = engine::Sprite::create("Images/Common/switchOff.png");
    engine::Sprite* thumb = engine::Sprite::create("Images/Common/switchThumb.png");
    if (!mask || !on || !off || !thumb) return false;
    // At a resolution scale of 2 the labels are set in size 26.
    const float fontSize = 13 * PositionUtils::getResolutionScale();
    engine::Label* onLabel = engine::Label::create("on", assets::kGroboldFont, fontSize);
    engine::Label* offLabel = engine::Label::create("off", assets::kGroboldFont, fontSize);
    if (!initWithMaskSprite(mask, on, off, thumb, onLabel, offLabel)) return false;
    // The listener is optional: lacking a target or a selector, the switch is still created.
    if (target && selector) addTargetWithActionForControlEvents(target, selector, engine::ControlEvent::ValueChanged);
    return true;
}

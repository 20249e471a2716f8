#pragma once

#include "engine/OnOffSwitch.h"

// The engine's on/off switch in the game's art ("Images/Common/switchMask.png", "switchOn.png",
// "switchOff.png", "switchThumb.png") with "on" and "off" labels in 13 x s "fonts/grobold.ttf";
// the target's selector hears every change of value.
class ControlSwitch : public engine::OnOffSwitch {
public:
    // Null when an image is missing.
    static ControlSwitch* create(engine::Object* target, engine::ControlHandler selector);
    virtual bool initWithTarget(engine::Object* target, engine::ControlHandler selector);
};

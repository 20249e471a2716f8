#pragma once

#include "engine/Control.h"

namespace engine {

class Label;
class Sprite;

// The engine's on/off switch: a mask-sized control with a thumb that sits on the right when on
// and on the left when off. A tap toggles it; a drag moves the thumb, and on release the state is
// the side the thumb is on (past the middle). Every change of state sends ValueChanged once.
class OnOffSwitch : public Control {
public:
    // The labels may be null.
    static OnOffSwitch* create(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb, Label* onLabel = nullptr,
                               Label* offLabel = nullptr);
    virtual bool initWithMaskSprite(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb, Label* onLabel,
                                    Label* offLabel);

    bool isOn() const { return on_; }
    void setOn(bool on) { setOn(on, false); }
    void setOn(bool on, bool animated);

    Sprite* getThumbSprite() const { return thumb_; }
    Label* getOnLabel() const { return onLabel_; }
    Label* getOffLabel() const { return offLabel_; }
    // The thumb's centre x in the switch.
    float getThumbX() const;

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

protected:
    void needsLayout() override;

private:
    float thumbXFor(bool on) const;
    void placeThumb(float x);

    Sprite* mask_ = nullptr;  // children
    Sprite* onSprite_ = nullptr;
    Sprite* offSprite_ = nullptr;
    Sprite* thumb_ = nullptr;
    Label* onLabel_ = nullptr;
    Label* offLabel_ = nullptr;
    bool on_ = false;
    bool moved_ = false;
    float touchStartX_ = 0, thumbStartX_ = 0;
};

}  // namespace engine

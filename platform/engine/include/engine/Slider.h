#pragma once

#include <string>

#include "engine/Control.h"

namespace engine {

class Sprite;

// A horizontal slider: a track, a progress bar filling it up to the value and a thumb. A touch
// that begins on the track or the thumb is claimed; its x in the track sets the value to
// min + clamp(x / track width, 0, 1) x (max - min). ValueChanged is sent on every change.
class Slider : public Control {
public:
    static Slider* create(const std::string& trackFile, const std::string& progressFile, const std::string& thumbFile);
    static Slider* create(Sprite* track, Sprite* progress, Sprite* thumb);
    virtual bool initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb);

    void setValue(float value);
    float getValue() const { return value_; }
    // A minimum above the maximum moves the maximum up (and the other way round).
    void setMinimumValue(float minimum);
    float getMinimumValue() const { return minimum_; }
    void setMaximumValue(float maximum);
    float getMaximumValue() const { return maximum_; }

    Sprite* getThumbSprite() const { return thumb_; }
    Sprite* getProgressSprite() const { return progress_; }
    Sprite* getBackgroundSprite() const { return track_; }

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;

protected:
    void needsLayout() override;

private:
    float valueForTouch(Touch* touch);

    Sprite* track_ = nullptr;  // children
    Sprite* progress_ = nullptr;
    Sprite* thumb_ = nullptr;
    Rect progressRect_;  // the progress picture's full rectangle
    float value_ = 0, minimum_ = 0, maximum_ = 1;
};

}  // namespace engine

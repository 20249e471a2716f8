#pragma once

#include "engine/Node.h"
#include "engine/RefPtr.h"

// Counts a number label from one value to another: the label swells to 1.5 times its scale, the
// number steps every 0.017 s (with "Audio/Effects/scoreUpdate" when the sound is on), each step
// rounded away from the start so it moves by at least 1, and the label shrinks back once the
// target shows. A duration of 0 or less shows the target on the first step. The label is any
// node that shows a text (a bitmap-font or TTF label); the counter does not add it anywhere.
class AnimationNumberLabel : public engine::Node {
public:
    static AnimationNumberLabel* create(engine::Node* label, int startValue, int targetValue);
    using engine::Node::init;
    bool init(engine::Node* label, int startValue, int targetValue);

    void startAnimate(float duration, float delay);
    // One counting step (scheduled by startAnimate).
    virtual void updateValue(float dt);

    void setPlaySound(bool on) { playSound_ = on; }
    int getCurrentValue() const { return currentValue_; }
    int getTargetValue() const { return targetValue_; }
    bool isCounting() const { return counting_; }

    static constexpr float kStepInterval = 0.017f;

private:
    engine::RefPtr<engine::Node> label_;
    int currentValue_ = 0;
    int targetValue_ = 0;
    float baseScale_ = 1;
    float stepPerSecond_ = 0;
    bool playSound_ = false;
    bool jumpToTarget_ = false;
    bool counting_ = false;
};

/*
 * Drives a number label from its current value to a target with a scheduled selector. startAnimate
 * turns the remaining distance into a signed rate per second and schedules updateValue, which
 * writes each new number to the label and unschedules itself at the target. The swelling and
 * shrinking run as separate actions on the label, and the scale read at init is the one it returns
 * to.
 */
#include "UI/AnimationNumberLabel.h"

#include "App/Create.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "App/GameManager.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Scheduler.h"

AnimationNumberLabel* AnimationNumberLabel::create(engine::Node* label, int startValue, int targetValue) {
    return created(new AnimationNumberLabel(),
                   [&](AnimationNumberLabel* counter) { return counter->init(label, startValue, targetValue); });
}

bool AnimationNumberLabel::init(engine::Node* label, int startValue, int targetValue) {
    // The cast admits only nodes that can show a string, so updateValue can repeat it without a
    // null check.
    if (!Node::init() || !dynamic_cast<engine::LabelProtocol*>(label)) return false;
    label_ = label;
    currentValue_ = startValue;
    targetValue_ = targetValue;
    baseScale_ = label->getScale();
    stepPerSecond_ = 0;
    return true;
}

void AnimationNumberLabel::startAnimate(float duration, float delay) {
    // Written as a negation so that a NaN duration also jumps to the target, and the division
    // below is never by zero.
    jumpToTarget_ = !(duration > 0);
    stepPerSecond_ = jumpToTarget_ ? 0 : static_cast<float>(targetValue_ - currentValue_) / duration;
    counting_ = true;
    label_->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                               engine::ScaleTo::create(0.1f, 1.5f * baseScale_), nullptr));
    schedule(engine::handler(&AnimationNumberLabel::updateValue), kStepInterval, engine::Scheduler::kRepeatForever,
             delay);
}

void AnimationNumberLabel::updateValue(float dt) {
    if (playSound_) GameManager::getInstance()->playEffect("Audio/Effects/scoreUpdate", false);
    int next = targetValue_;
    if (!jumpToTarget_) {
        // From 0 to 100 in 2 s the rate is 50 per second, so a step of 0.017 s gives 0.85, shown
        // as 1. Plain truncation would give 0 again on each such step and the count would never
        // advance.
        const double v = currentValue_ + static_cast<double>(dt) * stepPerSecond_;
        if (targetValue_ >= currentValue_)
            next = static_cast<int>(std::min<double>(std::ceil(v), targetValue_));
        else
            next = static_cast<int>(std::max<double>(std::floor(v), targetValue_));
    }
    currentValue_ = next;
    dynamic_cast<engine::LabelProtocol*>(label_.get())->setString(std::to_string(next));
    if (currentValue_ != targetValue_) return;
    unschedule(engine::handler(&AnimationNumberLabel::updateValue));
    counting_ = false;
    label_->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.2f), engine::ScaleTo::create(0.1f, baseScale_), nullptr));
}

/*
 * Implements the concrete actions: changes of node properties, groups, repeats, frame animation,
 * callbacks and easing. An interval action records the node's state in startWithTarget() and
 * computes each value from that state and the progress t, so frame times do not add up errors.
 * Groups and wrappers drive their inner actions themselves, calling start, update and stop in that
 * order. A callback can stop the whole chain in the middle of an update, which is why target_ is
 * tested again after inner calls.
 */
#include "engine/Actions.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "engine/Animation.h"
#include "engine/Array.h"
#include "engine/Node.h"
#include "engine/standin/Create.h"
#include "engine/standin/Log.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

template <class T>
T* made(T* action, float duration) {
    action->setDuration(duration > 0 ? duration : 0);
    return createAutoreleased(action, true);
}

// Rounds to nearest: 0 to 255 at t = 0.5 is 127.5 and gives 128. The clamp matters because easing
// can push t past 1, and the result would not fit a byte.
GLubyte lerpByte(GLubyte from, GLubyte to, float t) {
    float v = from + (static_cast<float>(to) - from) * t;
    return static_cast<GLubyte>(std::lround(std::min(255.0f, std::max(0.0f, v))));
}

// The list ends at the first null, so callers must pass a closing nullptr; without it va_arg reads
// past the arguments. A null first action gives an empty list.
std::vector<FiniteTimeAction*> collect(FiniteTimeAction* first, va_list args) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a = first; a; a = va_arg(args, FiniteTimeAction*)) out.push_back(a);
    return out;
}

std::vector<FiniteTimeAction*> collect(Array* actions) {
    std::vector<FiniteTimeAction*> out;
    if (!actions) return out;
    for (Object* o : *actions) {
        if (auto* a = dynamic_cast<FiniteTimeAction*>(o))
            out.push_back(a);
        else
            log(LogLevel::Warning, "actions: an array entry that is not a finite action was skipped");
    }
    return out;
}

}  // namespace

// --- Move, scale, rotate ---

MoveTo* MoveTo::create(float duration, const Point& position) {
    auto* a = new MoveTo();
    a->end_ = position;
    return made(a, duration);
}

// The start is read here and not in create(), so a move inside a sequence begins where the
// previous part left the node.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (target_) target_->setPosition(start_ + (end_ - start_) * t);
}

MoveBy* MoveBy::create(float duration, const Point& delta) {
    auto* a = new MoveBy();
    a->delta_ = delta;
    return made(a, duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// Sets an absolute position from start_, so two moves running on the same node overwrite each
// other and do not add up.
void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->endX_ = scaleX;
    a->endY_ = scaleY;
    return made(a, duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* a = new ScaleBy();
    a->factorX_ = factorX;
    a->factorY_ = factorY;
    return made(a, duration);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->goal_ = degrees;
    return made(a, duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The shorter way round.
    start_ = std::fmod(target->getRotation(), 360.0f);
    // From 350 to 10 the difference is -340, which becomes +20: the node turns through 360 to 370
    // and is then set to 10.
    diff_ = goal_ - start_;
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // Ends on the goal itself, not on an angle a turn away from it.
    target_->setRotation(t >= 1 ? goal_ : start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->delta_ = degrees;
    return made(a, duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

// Nothing is wrapped here, so a delta of 720 makes two full turns.
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// --- Opacity and colour ---

FadeTo* FadeTo::create(float duration, GLubyte opacity) {
    auto* a = new FadeTo();
    a->end_ = opacity;
    return made(a, duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A target without colour and opacity is accepted: the action runs its full time without
    // effect.
    if (auto* c = dynamic_cast<ColorOpacityProtocol*>(target)) start_ = c->getOpacity();
}

void FadeTo::update(float t) {
    if (auto* c = dynamic_cast<ColorOpacityProtocol*>(target_)) c->setOpacity(lerpByte(start_, end_, t));
}

// Fades from the node's current opacity, not from 0; a node that is already opaque shows no
// change.
FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->end_ = 255;
    return made(a, duration);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->end_ = 0;
    return made(a, duration);
}

TintTo* TintTo::create(float duration, GLubyte r, GLubyte g, GLubyte b) {
    auto* a = new TintTo();
    a->end_ = Color3B(r, g, b);
    return made(a, duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* c = dynamic_cast<ColorOpacityProtocol*>(target)) start_ = c->getColor();
}

void TintTo::update(float t) {
    if (auto* c = dynamic_cast<ColorOpacityProtocol*>(target_))
        c->setColor(
            Color3B(lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)));
}

DelayTime* DelayTime::create(float duration) { return made(new DelayTime(), duration); }

// --- Sequence and Spawn ---

ActionGroup::~ActionGroup() = default;

void ActionGroup::setParts(const std::vector<FiniteTimeAction*>& parts) {
    for (FiniteTimeAction* a : parts) actions_.emplace_back(a);
}

std::vector<FiniteTimeAction*> ActionGroup::partsFrom(Array* actions) { return collect(actions); }

Sequence* Sequence::create(FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    std::vector<FiniteTimeAction*> actions = collect(first, args);
    va_end(args);
    return createWithParts<Sequence>(actions);
}

// The nullptr closes the argument list. If one is null the list ends there and two is dropped as
// well.
Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return create(one, two, nullptr);
}

Sequence* Sequence::create(Array* actions) { return createWithParts<Sequence>(partsFrom(actions)); }

// starts_ holds the time at which each part begins: durations 1, 0 and 2 give starts 0, 1, 1 and a
// total of 3.
bool Sequence::initWithParts(const std::vector<FiniteTimeAction*>& parts) {
    setParts(parts);
    float total = 0;
    for (FiniteTimeAction* a : actions_) {
        starts_.push_back(total);
        total += a->getDuration();
    }
    duration_ = total;
    return true;
}

// No part is started yet. update() starts each one when its turn comes, so that it reads the node
// as the earlier parts left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Only the current part can be running; update() has stopped the earlier ones and the later ones
// have not started.
void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size() && actions_[current_]->getTarget()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// Finishes as many parts as the time covers, so a long frame skips none. With parts of 1 and 2
// seconds, t = 0.5 means time 1.5: the first part gets update(1), the second starts and gets 0.25.
void Sequence::update(float t) {
    const float time = t * duration_;
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        const float start = starts_[current_], d = a->getDuration();
        // The test on t ends the last part even if rounding leaves time slightly below start + d.
        if (t >= 1 || time >= start + d) {
            a->update(1);
            // The call may have stopped this sequence (a call-function that removes the node).
            if (!target_) return;
            // The part may already have been stopped during its own update.
            if (a->getTarget()) a->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        a->update(d > 0 ? (time - start) / d : 1);
        return;
    }
}

Spawn* Spawn::create(FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    std::vector<FiniteTimeAction*> actions = collect(first, args);
    va_end(args);
    return createWithParts<Spawn>(actions);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) { return create(one, two, nullptr); }

Spawn* Spawn::create(Array* actions) { return createWithParts<Spawn>(partsFrom(actions)); }

// Parts run side by side, so the longest sets the duration: 1 and 3 seconds give 3.
bool Spawn::initWithParts(const std::vector<FiniteTimeAction*>& parts) {
    setParts(parts);
    float longest = 0;
    for (FiniteTimeAction* a : actions_) longest = std::max(longest, a->getDuration());
    finished_.assign(actions_.size(), false);
    duration_ = longest;
    return true;
}

// Clearing finished_ lets the same spawn run again, for example inside a Repeat.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i] && actions_[i]->getTarget()) actions_[i]->stop();
    ActionInterval::stop();
}

// Each part runs on its own duration. In a 3 second spawn a 1 second part gets its final update(1)
// once t reaches a third, and is skipped from then on. The loop tests target_ each time because a
// part may stop the spawn.
void Spawn::update(float t) {
    const float time = t * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        const float d = a->getDuration();
        if (t >= 1 || time >= d) {
            finished_[i] = true;
            a->update(1);
            if (target_ && a->getTarget()) a->stop();
        } else {
            a->update(time / d);
        }
    }
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->inner_ = action;
    r->times_ = times;
    return made(r, action->getDuration() * times);
}

Repeat::~Repeat() = default;

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // With zero repetitions the inner action is never started, and isDone() is true from the
    // beginning.
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (completed_ < times_ && inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

bool Repeat::isDone() const { return completed_ >= times_ || ActionInterval::isDone(); }

// Completes every round the time covers. With a 2 second action repeated 3 times, t = 0.75 means
// time 4.5: the rounds ending at 2 and 4 are closed, and the third gets progress 0.25. A
// zero-length action has no round boundaries, so all its rounds run in one call.
void Repeat::update(float t) {
    const float d = inner_->getDuration();
    const float time = t * duration_;
    while (target_ && completed_ < times_ && (t >= 1 || d <= 0 || time >= (completed_ + 1) * d)) {
        inner_->update(1);
        if (!target_) return;
        if (inner_->getTarget()) inner_->stop();
        ++completed_;
        // Restarting reads the node again, so a repeated MoveBy continues from where the last
        // round ended.
        if (completed_ < times_) inner_->startWithTarget(target_);
    }
    if (target_ && completed_ < times_ && d > 0) inner_->update((time - completed_ * d) / d);
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->inner_ = action;
    return createAutoreleased(r, true);
}

RepeatForever::~RepeatForever() = default;

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

// Steps the inner action directly, as there is no total duration to measure progress against. Time
// beyond the end of a round goes to the next one: 1.25 seconds into a 1 second action restarts it
// and steps it by 0.25, which keeps the rhythm steady.
void RepeatForever::step(float dt) {
    inner_->step(dt);
    for (int round = 0; target_ && inner_->isDone() && round < 10000; ++round) {
        // Must be read before the restart, which sets the elapsed time back to 0.
        const float over = inner_->getElapsed() - inner_->getDuration();
        if (inner_->getTarget()) inner_->stop();
        inner_->startWithTarget(target_);
        // A zero-length action runs once per step. Its overshoot would never shrink, so without
        // this exit the loop would run to its limit.
        if (inner_->getDuration() <= 0 || over <= 0) break;
        inner_->step(over);
    }
}

// --- Animate ---

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->animation_ = animation;
    return made(a, animation->getDuration());
}

Animate::~Animate() = default;

// -1 matches no frame index, so the first update shows a frame even if it is frame 0. The picture
// shown before is remembered for stop().
void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    lastIndex_ = -1;
    originalFrame_.reset();
    if (auto* shown = dynamic_cast<AnimationFrameTarget*>(target)) originalFrame_ = shown->currentAnimationFrame();
}

// The frame is restored before the base call, because that clears target_.
void Animate::stop() {
    if (animation_->getRestoreOriginalFrame() && originalFrame_)
        if (auto* shown = dynamic_cast<AnimationFrameTarget*>(target_)) shown->showAnimationFrame(originalFrame_);
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* shown = dynamic_cast<AnimationFrameTarget*>(target_);
    const unsigned count = animation_->getFrameCount();
    if (!shown || count == 0) return;
    const unsigned total = count * std::max(1u, animation_->getLoops());
    const unsigned k = std::min(total - 1, static_cast<unsigned>(std::max(0.0f, t) * total));
    const int index = static_cast<int>(k % count);
    // Most frames of the game fall within one picture, so an unchanged index is not shown again.
    if (index == lastIndex_) return;
    lastIndex_ = index;
    shown->showAnimationFrame(animation_->getFrames()->objectAtIndex(static_cast<unsigned>(index)));
}

// Null frames make an empty animation, which lasts 0 seconds and shows nothing.
Animation* Animation::createWithSpriteFrames(Array* frames, float delayPerUnit) {
    auto* a = new Animation();
    a->frames_ = frames ? Array::createWithArray(frames) : Array::create();
    a->setDelayPerUnit(delayPerUnit);
    return createAutoreleased(a, true);
}

Animation::~Animation() = default;

unsigned Animation::getFrameCount() const { return frames_ ? frames_->count() : 0; }

// 4 frames of 0.1 seconds in 2 loops last 0.8 seconds.
float Animation::getDuration() const { return getFrameCount() * delayPerUnit_ * loops_; }

// --- Instant actions ---

Show* Show::create() { return createAutoreleased(new Show(), true); }

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return createAutoreleased(new Hide(), true); }

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Place* Place::create(const Point& position) {
    auto* p = new Place();
    p->position_ = position;
    return createAutoreleased(p, true);
}

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

CallFunc* CallFunc::create(Object* target, CallFuncHandler selector) {
    auto* c = new CallFunc();
    c->setSelectorTarget(target);
    c->selector_ = selector;
    return createAutoreleased(c, true);
}

CallFunc::~CallFunc() = default;

void CallFunc::setSelectorTarget(Object* target) { selectorTarget_ = target; }

void CallFunc::update(float) {
    if (!selectorTarget_) return;
    // The callee may remove the node (and so stop this action): keep both alive for the call.
    KeepAlive keepNode(target_);
    KeepAlive keepCallee(selectorTarget_);
    KeepAlive keepSelf(this);
    execute();
}

// The step the variants override to pass more arguments. update() calls it only with a callee
// present and kept alive, so the overrides need not check that.
void CallFunc::execute() {
    if (selector_) (selectorTarget_.get()->*selector_)();
}

CallFuncN* CallFuncN::create(Object* target, CallFuncNHandler selector) {
    auto* c = new CallFuncN();
    c->setSelectorTarget(target);
    c->selectorN_ = selector;
    return createAutoreleased(c, true);
}

void CallFuncN::execute() {
    if (selectorN_) (selectorTarget_.get()->*selectorN_)(target_);
}

// data is an untyped pointer handed to the callee as it is; the caller must keep what it points to
// alive until the action has run.
CallFuncND* CallFuncND::create(Object* target, CallFuncNDHandler selector, void* data) {
    auto* c = new CallFuncND();
    c->setSelectorTarget(target);
    c->selectorND_ = selector;
    c->data_ = data;
    return createAutoreleased(c, true);
}

void CallFuncND::execute() {
    if (selectorND_) (selectorTarget_.get()->*selectorND_)(target_, data_);
}

// --- Easing ---

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    duration_ = action->getDuration();
    return true;
}

ActionEase::~ActionEase() = default;

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

// The inner action is never stepped, only updated, so its own elapsed time plays no part. Some
// curves exceed 1 on the way, and the inner action must cope with that.
void ActionEase::update(float t) { inner_->update(ease(t)); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    auto* e = new EaseInOut();
    e->rate_ = rate;
    return createAutoreleased(e, e->initWithAction(action));
}

// Two mirrored halves that meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
float EaseInOut::ease(float t) const {
    if (t < 0.5f) return 0.5f * std::pow(2 * t, rate_);
    return 1.0f - 0.5f * std::pow(2 * (1 - t), rate_);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    auto* e = new EaseElasticOut();
    // The period is a divisor in ease(), so zero and negative values are replaced.
    e->period_ = period > 0 ? period : 0.3f;
    return createAutoreleased(e, e->initWithAction(action));
}

// A sine that dies away around 1: with period 0.3, t = 0.15 gives about 1.35. The ends are
// returned directly because the formula still has a small remainder at t = 1, which would leave
// the node off its goal.
float EaseElasticOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return std::pow(2.0f, -10 * t) * std::sin((t - period_ / 4) * 2 * kPi / period_) + 1;
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    auto* e = new EaseBackOut();
    return createAutoreleased(e, e->initWithAction(action));
}

// Passes the goal and comes back: t = 0.5 already gives about 1.09, and t = 1 gives exactly 1,
// where u is 0.
float EaseBackOut::ease(float t) const {
    const float o = 1.70158f;
    const float u = t - 1;
    return u * u * ((o + 1) * u + o) + 1;
}

EaseSineOut* EaseSineOut::create(ActionInterval* action) {
    auto* e = new EaseSineOut();
    return createAutoreleased(e, e->initWithAction(action));
}

// Starts fast and slows towards the end: a third of the time covers half the way.
float EaseSineOut::ease(float t) const { return std::sin(t * kPi / 2); }

}  // namespace engine

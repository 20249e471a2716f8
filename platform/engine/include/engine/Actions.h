#pragma once

#include <vector>

#include "engine/Action.h"
#include "engine/Geometry.h"
#include "engine/RefPtr.h"
#include "engine/Types.h"

namespace engine {

class Animation;
class Array;

// --- Interval actions. By-actions are relative to the value at their start; to-actions are
// absolute. Colour and opacity go through the target's ColorOpacityProtocol (no-op without). ---

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Point& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Point start_, end_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Point& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Point start_, delta_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;

private:
    float factorX_ = 1, factorY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float goal_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, delta_ = 0;
};

// FadeIn goes to 255 and FadeOut to 0, from the opacity the target has when they start.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, GLubyte opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    GLubyte start_ = 255, end_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, GLubyte r, GLubyte g, GLubyte b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B start_, end_;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
};

// The common part of Sequence and Spawn: the retained list of parts.
class ActionGroup : public ActionInterval {
public:
    ~ActionGroup() override;

protected:
    // Retains the parts; the duration is left to the caller.
    void setParts(const std::vector<FiniteTimeAction*>& parts);
    template <class T>
    static T* createWithParts(const std::vector<FiniteTimeAction*>& parts) {
        T* group = new T();
        if (group->initWithParts(parts)) {
            group->autorelease();
            return group;
        }
        delete group;
        return nullptr;
    }
    static std::vector<FiniteTimeAction*> partsFrom(Array* actions);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
};

// Runs its actions one after the other; time left over when one ends carries into the next, and
// zero-length parts complete in the step in which they are reached.
class Sequence : public ActionGroup {
public:
    // Sequence::create(a, b, c, nullptr)
    static Sequence* create(FiniteTimeAction* first, ...);
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    static Sequence* create(Array* actions);
    bool initWithParts(const std::vector<FiniteTimeAction*>& parts);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<float> starts_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its actions together; it lasts as long as the longest.
class Spawn : public ActionGroup {
public:
    static Spawn* create(FiniteTimeAction* first, ...);
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    static Spawn* create(Array* actions);
    bool initWithParts(const std::vector<FiniteTimeAction*>& parts);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<bool> finished_;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned completed_ = 0;
};

// Runs an interval action again and again; time left over at the end of a round carries into the
// next (one restart per step for a zero-length action).
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_; }

private:
    RefPtr<ActionInterval> inner_;
};

// Shows the frames of an animation on a target that implements AnimationFrameTarget (sprites):
// frame k from k / (frames x loops) of the duration on.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }

private:
    RefPtr<Animation> animation_;
    RefPtr<Object> originalFrame_;
    int lastIndex_ = -1;
};

// --- Instant actions ---

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Point& position);
    void update(float t) override;

private:
    Point position_;
};

// Calls a member function. The selector target is retained for the action's life, and the node
// running the action is kept alive for the duration of the call.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Object* target, CallFuncHandler selector);
    ~CallFunc() override;
    void update(float t) override;

protected:
    virtual void execute();
    void setSelectorTarget(Object* target);
    RefPtr<Object> selectorTarget_;
    CallFuncHandler selector_ = nullptr;
};

// Calls selector(node) with the node running the action.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(Object* target, CallFuncNHandler selector);

protected:
    void execute() override;
    CallFuncNHandler selectorN_ = nullptr;
};

// Calls selector(node, data); the data is not owned.
class CallFuncND : public CallFunc {
public:
    static CallFuncND* create(Object* target, CallFuncNDHandler selector, void* data);

protected:
    void execute() override;
    CallFuncNDHandler selectorND_ = nullptr;
    void* data_ = nullptr;
};

// --- Easing: wraps an interval action and reshapes its progress. ---

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }
    // The eased progress for t in [0, 1].
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* action);
    RefPtr<ActionInterval> inner_;
};

// t < 0.5: (2t)^rate / 2, else 1 - (2(1 - t))^rate / 2.
class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;

private:
    float rate_ = 2;
};

// 2^(-10t) sin((t - p/4) 2 pi / p) + 1, with 0 and 1 at the ends.
class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;

private:
    float period_ = 0.3f;
};

// (t - 1)^2 ((o + 1)(t - 1) + o) + 1 with overshoot o = 1.70158.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    float ease(float t) const override;
};

// sin(t pi / 2).
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    float ease(float t) const override;
};

}  // namespace engine

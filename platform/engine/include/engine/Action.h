#pragma once

#include "engine/Object.h"

namespace engine {

class ActionManager;
class Node;

// Something that changes a node over time. The action manager steps running actions once per
// frame; an action object runs on one node at a time.
class Action : public Object {
public:
    static constexpr int kInvalidTag = -1;

    ~Action() override;

    virtual bool isDone() const { return true; }
    // Takes the start values from the target.
    virtual void startWithTarget(Node* target);
    // Detaches from the target; composite actions stop their running parts.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) { (void)dt; }
    // Applies progress t (0 start, 1 end).
    void update(float t) override { (void)t; }

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isRunning() const { return manager_ != nullptr; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;

private:
    friend class ActionManager;
    ActionManager* manager_ = nullptr;
};

// An action with a known length.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }

protected:
    float duration_ = 0;
};

// Runs over its duration: each step adds dt to the elapsed time and applies elapsed / duration.
// A zero-length interval action completes in its first step.
class ActionInterval : public FiniteTimeAction {
public:
    bool isDone() const override { return elapsed_ >= duration_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    float getElapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float duration);
    float elapsed_ = 0;
};

// Happens at once: the first step applies it and the action is done.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    bool done_ = false;
};

}  // namespace engine

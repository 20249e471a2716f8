#pragma once

#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {

class Array;

// A node that can show animation frames (the sprite, with its sprite frames).
class AnimationFrameTarget {
public:
    virtual ~AnimationFrameTarget() = default;
    virtual void showAnimationFrame(Object* frame) = 0;
    // The frame shown now (kept by Animate to restore), or null.
    virtual Object* currentAnimationFrame() const = 0;
};

// Frames shown one after the other, `delayPerUnit` seconds each, `loops` times.
class Animation : public Object {
public:
    static Animation* createWithSpriteFrames(Array* frames, float delayPerUnit);
    ~Animation() override;

    Array* getFrames() const { return frames_; }
    unsigned getFrameCount() const;
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float delay) { delayPerUnit_ = delay > 0 ? delay : 0; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    // Frames x delay x loops.
    float getDuration() const;

private:
    Animation() = default;
    RefPtr<Array> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace engine

#pragma once

#include "engine/Geometry.h"
#include "engine/Layer.h"

namespace engine {
class ParticleSystem;
}

// The water inside the boost tube, made by its layout loader: child 1 is the water body, child 2
// the bubble emitter. Drawing is clipped to the window rectangle `cropRect`, whose height follows
// the water body (up to 10 points above its top), so the tube shows only as much water as it holds.
class PowerBoostWaterLayer : public engine::Layer {
public:
    static constexpr int kWaterMiddleTag = 1;
    static constexpr int kBubblesTag = 2;

    PowerBoostWaterLayer() = default;

    engine::Node* getWaterMiddleChild() const { return getChildByTag(kWaterMiddleTag); }
    engine::ParticleSystem* getBubbleParticlesChild() const;
    // Restarts the emitter unless it runs; stops it when it runs.
    void startBubbles();
    void stopBubbles();
    // The clip's height: resolution scale x the view's vertical scale x height.
    void setCropHeight(float height);
    // The emitter's speeds, gravity, spread, sizes and life times the resolution scale.
    void adjustBubblesForMultResolution();

    bool getClipEnabled() const { return clipEnabled_; }
    void setClipEnabled(bool on) { clipEnabled_ = on; }
    const engine::Rect& getCropRect() const { return cropRect_; }

    // The clip starts at the water body in window pixels, and the body goes down to its empty
    // place (one body height below the layer's origin).
    void onEnter() override;
    void visit() override;

private:
    bool clipEnabled_ = true;
    engine::Rect cropRect_;
};

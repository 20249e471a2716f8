#pragma once

#include "engine/Sprite.h"

namespace engine {

class Texture;

// A particle emitter. Headless: no particle is simulated; the emitter keeps its settings and a
// count. It is active from creation (or resetSystem) while its elapsed running time is below the
// duration (always, for kDurationInfinity) and until stopSystem. While active the count is
// min(total, floor(emissionRate x min(elapsed, life))); once it stops the count drops to 0 after
// life + lifeVar seconds, and then, with auto-remove on, the emitter removes itself from its
// parent (with cleanup). Time runs only while the emitter is in the running scene.
class ParticleSystem : public Node, public BlendProtocol {
public:
    static constexpr float kDurationInfinity = -1;
    static constexpr float kStartSizeEqualToEndSize = -1;
    static constexpr float kStartRadiusEqualToEndRadius = -1;
    enum class Mode { Gravity, Radius };

    // 150 particles.
    static ParticleSystem* create();
    static ParticleSystem* createWithTotalParticles(unsigned total);
    ~ParticleSystem() override;
    bool init() override;
    virtual bool initWithTotalParticles(unsigned total);

    void stopSystem();
    void resetSystem();
    bool isActive() const { return active_; }
    unsigned getParticleCount() const;
    // Seconds the emitter has run since it was (re)started.
    float getElapsed() const { return elapsed_; }

    void update(float dt) override;

    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }
    // Additive: (SRC_ALPHA, ONE); otherwise the texture's usual blend.
    void setBlendAdditive(bool additive);
    bool isBlendAdditive() const;

    unsigned getTotalParticles() const { return total_; }
    void setTotalParticles(unsigned total) { total_ = total; }
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
    Mode getEmitterMode() const { return mode_; }
    void setEmitterMode(Mode mode) { mode_ = mode; }
    float getEmissionRate() const { return emissionRate_; }
    void setEmissionRate(float rate) { emissionRate_ = rate; }

#define ENGINE_PARTICLE_PROPERTY(Type, name, Name) \
    Type get##Name() const { return name##_; }     \
    void set##Name(Type value) { name##_ = value; }
    ENGINE_PARTICLE_PROPERTY(float, life, Life)
    ENGINE_PARTICLE_PROPERTY(float, lifeVar, LifeVar)
    ENGINE_PARTICLE_PROPERTY(float, angle, Angle)
    ENGINE_PARTICLE_PROPERTY(float, angleVar, AngleVar)
    ENGINE_PARTICLE_PROPERTY(Point, posVar, PosVar)
    ENGINE_PARTICLE_PROPERTY(Point, sourcePosition, SourcePosition)
    ENGINE_PARTICLE_PROPERTY(float, startSize, StartSize)
    ENGINE_PARTICLE_PROPERTY(float, startSizeVar, StartSizeVar)
    ENGINE_PARTICLE_PROPERTY(float, endSize, EndSize)
    ENGINE_PARTICLE_PROPERTY(float, endSizeVar, EndSizeVar)
    ENGINE_PARTICLE_PROPERTY(float, startSpin, StartSpin)
    ENGINE_PARTICLE_PROPERTY(float, startSpinVar, StartSpinVar)
    ENGINE_PARTICLE_PROPERTY(float, endSpin, EndSpin)
    ENGINE_PARTICLE_PROPERTY(float, endSpinVar, EndSpinVar)
    ENGINE_PARTICLE_PROPERTY(Color4F, startColor, StartColor)
    ENGINE_PARTICLE_PROPERTY(Color4F, startColorVar, StartColorVar)
    ENGINE_PARTICLE_PROPERTY(Color4F, endColor, EndColor)
    ENGINE_PARTICLE_PROPERTY(Color4F, endColorVar, EndColorVar)
    // Gravity mode.
    ENGINE_PARTICLE_PROPERTY(Point, gravity, Gravity)
    ENGINE_PARTICLE_PROPERTY(float, speed, Speed)
    ENGINE_PARTICLE_PROPERTY(float, speedVar, SpeedVar)
    ENGINE_PARTICLE_PROPERTY(float, radialAccel, RadialAccel)
    ENGINE_PARTICLE_PROPERTY(float, radialAccelVar, RadialAccelVar)
    ENGINE_PARTICLE_PROPERTY(float, tangentialAccel, TangentialAccel)
    ENGINE_PARTICLE_PROPERTY(float, tangentialAccelVar, TangentialAccelVar)
    // Radius mode.
    ENGINE_PARTICLE_PROPERTY(float, startRadius, StartRadius)
    ENGINE_PARTICLE_PROPERTY(float, startRadiusVar, StartRadiusVar)
    ENGINE_PARTICLE_PROPERTY(float, endRadius, EndRadius)
    ENGINE_PARTICLE_PROPERTY(float, endRadiusVar, EndRadiusVar)
    ENGINE_PARTICLE_PROPERTY(float, rotatePerSecond, RotatePerSecond)
    ENGINE_PARTICLE_PROPERTY(float, rotatePerSecondVar, RotatePerSecondVar)
#undef ENGINE_PARTICLE_PROPERTY

protected:
    unsigned total_ = 0;
    float duration_ = kDurationInfinity;
    bool autoRemove_ = false;
    Mode mode_ = Mode::Gravity;
    float emissionRate_ = 0;
    float life_ = 0, lifeVar_ = 0, angle_ = 0, angleVar_ = 0;
    Point posVar_, sourcePosition_;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = kStartSizeEqualToEndSize, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    Point gravity_;
    float speed_ = 0, speedVar_ = 0, radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0,
          tangentialAccelVar_ = 0;
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = kStartRadiusEqualToEndRadius, endRadiusVar_ = 0,
          rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;

private:
    RefPtr<Texture> texture_;
    BlendFunc blend_;
    bool active_ = true;
    float elapsed_ = 0;     // running time since start
    float stoppedFor_ = 0;  // time since the emitter stopped
    unsigned countAtStop_ = 0;
    bool finished_ = false;
};

// Falling snow over the window: duration -1, gravity (0, -1), speed 5 +- 1, angle -90 +- 5,
// life 45 +- 15, size 10 +- 5 (end size = start size), emission total / life, white, position
// (W/2, H + 10) with a variance of (W/2, 0), not additive. 200 particles.
class SnowParticlePreset : public ParticleSystem {
public:
    static SnowParticlePreset* create();
    static SnowParticlePreset* createWithTotalParticles(unsigned total);
    bool init() override { return initWithTotalParticles(200); }
    bool initWithTotalParticles(unsigned total) override;
};

// A burst of flowers around a point: duration -1, gravity (0, 0), speed 80 +- 10, radial
// acceleration -60, tangential 15, angle 90 +- 360, life 4 +- 1, size 30 +- 10 (end size = start
// size), colour (0.5, 0.5, 0.5, 1) +- (0.5, 0.5, 0.5, 0.5) to (0, 0, 0, 1), emission total /
// life, additive, at the window's centre. 250 particles.
class FlowerParticlePreset : public ParticleSystem {
public:
    static FlowerParticlePreset* create();
    static FlowerParticlePreset* createWithTotalParticles(unsigned total);
    bool init() override { return initWithTotalParticles(250); }
    bool initWithTotalParticles(unsigned total) override;
};

}  // namespace engine

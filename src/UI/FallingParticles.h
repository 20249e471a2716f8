#pragma once

#include "engine/ParticleSystem.h"

// Falling particles on the engine's snow preset, differing in texture, rate, spread and size.
// Everything not set here is the preset's.
class ParticleSnowing : public engine::SnowParticlePreset {
public:
    static ParticleSnowing* createWithTotalParticles(unsigned count);
    bool initWithTotalParticles(unsigned count) override;
};

class ParticlePetal : public engine::SnowParticlePreset {
public:
    static ParticlePetal* createWithTotalParticles(unsigned count);
    bool initWithTotalParticles(unsigned count) override;
};

class ParticleLeaf : public engine::SnowParticlePreset {
public:
    static ParticleLeaf* createWithTotalParticles(unsigned count);
    bool initWithTotalParticles(unsigned count) override;
};

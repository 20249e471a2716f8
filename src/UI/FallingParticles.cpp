/*
 * Builds three falling-particle effects that share one set of motion values and differ in a short
 * row of four. A create call passes through createFall to the class's own initWithTotalParticles,
 * which runs the snow preset first and setUp second, so the values written here replace the
 * preset's.
 */
#include "UI/FallingParticles.h"

#include "App/Create.h"

#include "App/PositionUtils.h"
#include "engine/Texture.h"

namespace {

struct Fall {
    const char* texture;
    float emissionRate;
    float tangentialAccelVar;
    float startSize;
};

bool setUp(engine::ParticleSystem* system, const Fall& fall) {
    // Only gravity and sizes follow the resolution scale; spins, speeds and accelerations go in as
    // they are. At a scale of 2 the gravity is -10 and a petal starts at size 26 with a variance
    // of 10.
    const float s = PositionUtils::getResolutionScale();
    system->setTexture(engine::TextureCache::getInstance()->addImage(fall.texture));
    system->setStartSpin(2000);
    system->setStartSpinVar(500);
    system->setEmissionRate(fall.emissionRate);
    system->setSpeed(20);
    system->setSpeedVar(10);
    system->setRadialAccelVar(3);
    system->setTangentialAccelVar(fall.tangentialAccelVar);
    system->setGravity(engine::Point(0, -5 * s));
    system->setStartSize(fall.startSize * s);
    system->setStartSizeVar(5 * s);
    return true;
}

template <class T>
T* createFall(unsigned count) {
    return created(new T(), &T::initWithTotalParticles, count);
}

}  // namespace

ParticleSnowing* ParticleSnowing::createWithTotalParticles(unsigned count) {
    return createFall<ParticleSnowing>(count);
}

bool ParticleSnowing::initWithTotalParticles(unsigned count) {
    // When the preset's init fails, the chain stops and setUp does not run on the half-made
    // system.
    return SnowParticlePreset::initWithTotalParticles(count) &&
           setUp(this, {"Animations/Particles/snowFlake.png", 2, 3, 10});
}

ParticlePetal* ParticlePetal::createWithTotalParticles(unsigned count) { return createFall<ParticlePetal>(count); }

bool ParticlePetal::initWithTotalParticles(unsigned count) {
    return SnowParticlePreset::initWithTotalParticles(count) &&
           setUp(this, {"Animations/Particles/petal.png", 1, 5, 13});
}

ParticleLeaf* ParticleLeaf::createWithTotalParticles(unsigned count) { return createFall<ParticleLeaf>(count); }

bool ParticleLeaf::initWithTotalParticles(unsigned count) {
    return SnowParticlePreset::initWithTotalParticles(count) &&
           setUp(this, {"Animations/Particles/dead_leaf.png", 1, 5, 18});
}

/*
 * Runs the clock of a particle emitter and derives its particle count from elapsed time, keeping
 * no list of particles here. A system goes from active to stopped, when its duration is over or on
 * request, and then to finished once the last particles must have died; resetSystem starts it
 * again from any of these. The presets run the base initialiser first and then fill in their own
 * motion, size, colour and blend values.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Texture.h"
#include "engine/standin/Create.h"

namespace engine {

ParticleSystem* ParticleSystem::create() { return createWithTotalParticles(150); }

ParticleSystem* ParticleSystem::createWithTotalParticles(unsigned total) {
    auto* p = new ParticleSystem();
    return createAutoreleased(p, p->initWithTotalParticles(total));
}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::init() { return initWithTotalParticles(150); }

bool ParticleSystem::initWithTotalParticles(unsigned total) {
    if (!Node::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    total_ = total;
    active_ = true;
    elapsed_ = stoppedFor_ = 0;
    finished_ = false;
    scheduleUpdate();
    return true;
}

void ParticleSystem::setTexture(Texture* texture) {
    // An additive blend survives a change of texture; otherwise the blend is chosen anew from
    // whether the texture's alpha is premultiplied.
    if (texture == texture_) return;
    texture_ = texture;
    if (!isBlendAdditive())
        blend_ = texture && !texture->hasPremultipliedAlpha() ? BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}
                                                              : BlendFunc{};
}

void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        blend_ = BlendFunc{GL_SRC_ALPHA, GL_ONE};
    } else {
        blend_ = texture_ && !texture_->hasPremultipliedAlpha() ? BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}
                                                                : BlendFunc{};
    }
}

// Additive mode has no flag of its own: it is read back from the two blend factors.
bool ParticleSystem::isBlendAdditive() const { return blend_.src == GL_SRC_ALPHA && blend_.dst == GL_ONE; }

unsigned ParticleSystem::getParticleCount() const {
    if (!active_) return finished_ ? 0 : countAtStop_;
    // Emission adds particles for one lifetime, after which deaths balance births, so time beyond
    // life_ adds nothing. With rate 62.5, life 4 and total 250 the count is 125 after 2 seconds
    // and stays at 250 from 4 seconds on.
    const float t = std::min(elapsed_, life_);
    const double emitted = std::floor(static_cast<double>(emissionRate_) * std::max(0.0f, t));
    return emitted <= 0 ? 0 : static_cast<unsigned>(std::min<double>(total_, emitted));
}

void ParticleSystem::stopSystem() {
    if (!active_) return;
    // Must be taken while active_ is still true, since getParticleCount returns countAtStop_
    // itself afterwards. The count then holds until the system finishes, when it drops to 0.
    countAtStop_ = getParticleCount();
    active_ = false;
    stoppedFor_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    finished_ = false;
    elapsed_ = stoppedFor_ = 0;
    countAtStop_ = 0;
}

void ParticleSystem::update(float dt) {
    if (active_) {
        elapsed_ += dt;
        if (duration_ != kDurationInfinity && elapsed_ >= duration_) {
            // Cuts off the overshoot of a long frame, so the count at the stop matches the
            // duration: with a duration of 1, a step that reaches 1.3 is counted as 1.
            elapsed_ = std::max(0.0f, duration_);
            stopSystem();
        }
        return;
    }
    if (finished_) return;
    stoppedFor_ += dt;
    // A particle born at the very end can live for life_ + lifeVar_, so the system waits that
    // long; the tiny margin absorbs rounding in the summed steps.
    if (stoppedFor_ + 1e-6f < life_ + lifeVar_) return;
    finished_ = true;
    if (autoRemove_ && parent_) {
        // The parent may hold the last reference, so this one keeps the object alive until the
        // removal has returned.
        KeepAlive keep(this);
        removeFromParentAndCleanup(true);
    }
}

// --- Presets ---

SnowParticlePreset* SnowParticlePreset::create() { return createWithTotalParticles(200); }

SnowParticlePreset* SnowParticlePreset::createWithTotalParticles(unsigned total) {
    auto* p = new SnowParticlePreset();
    return createAutoreleased(p, p->initWithTotalParticles(total));
}

bool SnowParticlePreset::initWithTotalParticles(unsigned total) {
    if (!ParticleSystem::initWithTotalParticles(total)) return false;
    const Size win = Director::getInstance()->getWinSize();
    duration_ = kDurationInfinity;
    mode_ = Mode::Gravity;
    gravity_ = Point(0, -1);
    speed_ = 5;
    speedVar_ = 1;
    radialAccel_ = radialAccelVar_ = tangentialAccel_ = tangentialAccelVar_ = 0;
    angle_ = -90;
    angleVar_ = 5;
    life_ = 45;
    lifeVar_ = 15;
    startSize_ = 10;
    startSizeVar_ = 5;
    endSize_ = kStartSizeEqualToEndSize;
    // Total over life fills the system in exactly one lifetime: 200 / 45 gives about 4.4 particles
    // a second. life_ must be set before this line.
    emissionRate_ = total_ / life_;
    startColor_ = endColor_ = Color4F(1, 1, 1, 1);
    startColorVar_ = endColorVar_ = Color4F(0, 0, 0, 0);
    // Centred just above the top edge; the horizontal variance of half the window width covers the
    // full width when applied to both sides.
    setPosition(Point(win.width / 2, win.height + 10));
    posVar_ = Point(win.width / 2, 0);
    setBlendAdditive(false);
    return true;
}

FlowerParticlePreset* FlowerParticlePreset::create() { return createWithTotalParticles(250); }

FlowerParticlePreset* FlowerParticlePreset::createWithTotalParticles(unsigned total) {
    auto* p = new FlowerParticlePreset();
    return createAutoreleased(p, p->initWithTotalParticles(total));
}

bool FlowerParticlePreset::initWithTotalParticles(unsigned total) {
    if (!ParticleSystem::initWithTotalParticles(total)) return false;
    const Size win = Director::getInstance()->getWinSize();
    duration_ = kDurationInfinity;
    mode_ = Mode::Gravity;
    gravity_ = Point(0, 0);
    speed_ = 80;
    speedVar_ = 10;
    radialAccel_ = -60;
    radialAccelVar_ = 0;
    tangentialAccel_ = 15;
    tangentialAccelVar_ = 0;
    angle_ = 90;
    angleVar_ = 360;
    life_ = 4;
    lifeVar_ = 1;
    startSize_ = 30;
    startSizeVar_ = 10;
    endSize_ = kStartSizeEqualToEndSize;
    // Depends on the life_ set above: 250 / 4 gives 62.5 particles a second.
    emissionRate_ = total_ / life_;
    startColor_ = Color4F(0.5f, 0.5f, 0.5f, 1);
    startColorVar_ = Color4F(0.5f, 0.5f, 0.5f, 0.5f);
    endColor_ = Color4F(0, 0, 0, 1);
    endColorVar_ = Color4F(0, 0, 0, 0);
    setPosition(Point(win.width / 2, win.height / 2));
    posVar_ = Point();
    setBlendAdditive(true);
    return true;
}

}  // namespace engine

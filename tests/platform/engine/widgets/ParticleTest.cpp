// The particle emitter's headless model and its presets.
#include <gtest/gtest.h>

#include "WidgetTest.h"
#include "engine/ParticleSystem.h"
#include "engine/Texture.h"

namespace {

using namespace engine;
using engine::testing::advance;

using ParticleTest = WidgetTest;

// The cap of 50 is never reached here, so the counts come from rate times time alone: 20/s over
// 1.5 s makes 30. The steps end 0.025 s past round moments, so each check falls between two
// births; at 0.525 s the product is 10.5 and 10 particles count.
TEST_F(ParticleTest, CountGrowsWithEmissionStopsAndFallsToZeroAfterTheLastLife) {
    ParticleSystem* ps = ParticleSystem::createWithTotalParticles(50);
    ps->setEmissionRate(20);
    ps->setLife(2);
    ps->setLifeVar(0.5f);
    ps->setDuration(1.5f);
    ps->setAutoRemoveOnFinish(true);
    ps->retain();  // to look at it after it has removed itself
    scene->addChild(ps);

    struct Step {
        double advanceBy;
        bool active;
        unsigned count;
        bool attached;
    } steps[] = {
        {0.525, true, 10, true},                          // 20/s for 0.525 s
        {0.5, true, 20, true},   {0.5, false, 30, true},  // the 1.5 s duration is over: emission stops at 30
        {2.0, false, 30, true},                           // the last particles live up to life + lifeVar = 2.5 s
        {0.6, false, 0, false},                           // gone, and the emitter removed itself
    };
    // The steps add up, so the fourth check is at 3.525 s and the fifth at 4.125 s. They straddle
    // 1.5 + 2.5 = 4.0 s, when the last possible life ends. The count is still 30 at 3.525 s: the
    // model drops it to zero in one go, not particle by particle.
    for (const Step& s : steps) {
        advance(s.advanceBy);
        EXPECT_EQ(s.active, ps->isActive()) << ps->getElapsed();
        EXPECT_EQ(s.count, ps->getParticleCount()) << ps->getElapsed();
        EXPECT_EQ(s.attached, ps->getParent() == scene);
    }
    ps->release();
}

TEST_F(ParticleTest, EndlessEmittersAreCappedAndCanBeStoppedAndReset) {
    ParticleSystem* ps = ParticleSystem::createWithTotalParticles(25);
    ps->setEmissionRate(100);
    ps->setLife(1);
    scene->addChild(ps);
    // At 100/s with a life of 1 s about 100 particles would be alive, so the 25 below is the cap
    // at work.
    advance(5);
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(25u, ps->getParticleCount());
    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    advance(1.1);
    EXPECT_EQ(0u, ps->getParticleCount());
    EXPECT_EQ(scene, ps->getParent());  // no auto-remove asked
    ps->resetSystem();
    // A reset emitter counts from zero again: 100/s for 0.105 s gives 10.5, of which 10 are out.
    advance(0.105);
    EXPECT_EQ(10u, ps->getParticleCount());

    // Time only runs in the running scene.
    ParticleSystem* idle = ParticleSystem::create();
    // This emitter is never added to a parent, so the test holds its own reference while frames
    // run.
    idle->retain();
    idle->setEmissionRate(10);
    idle->setLife(10);
    advance(1);
    // In the scene, 10/s for one second would have given 10.
    EXPECT_EQ(0u, idle->getParticleCount());
    idle->release();
}

TEST_F(ParticleTest, PresetsAndBlending) {
    SnowParticlePreset* snow = SnowParticlePreset::create();
    ASSERT_NE(nullptr, snow);
    EXPECT_FLOAT_EQ(ParticleSystem::kDurationInfinity, snow->getDuration());
    EXPECT_EQ(Point(0, -1), snow->getGravity());
    // In the 480 x 320 window this is the middle of the width and 10 above the top edge. The
    // variance of 240 spreads the flakes over x from 0 to 480.
    EXPECT_EQ(Point(240, 330), snow->getPosition());
    EXPECT_EQ(Point(240, 0), snow->getPosVar());
    EXPECT_FLOAT_EQ(snow->getTotalParticles() / 45.0f, snow->getEmissionRate());
    EXPECT_FALSE(snow->isBlendAdditive());

    FlowerParticlePreset* flower = FlowerParticlePreset::createWithTotalParticles(250);
    EXPECT_FLOAT_EQ(80, flower->getSpeed());
    EXPECT_FLOAT_EQ(-60, flower->getRadialAccel());
    EXPECT_FLOAT_EQ(ParticleSystem::kStartSizeEqualToEndSize, flower->getEndSize());
    EXPECT_EQ(Color4F(0.5f, 0.5f, 0.5f, 1), flower->getStartColor());
    EXPECT_TRUE(flower->isBlendAdditive());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((BlendFunc{GL_SRC_ALPHA, GL_ONE}), flower->getBlendFunc());

    // With additive blending off, the texture decides the factors. The JPEG has straight alpha, so
    // the source is multiplied by its alpha while blending.
    flower->setBlendAdditive(false);
    flower->setTexture(TextureCache::getInstance()->addImage("photo.jpg"));
    EXPECT_EQ((BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}), flower->getBlendFunc());
}

}  // namespace

// The opacity-inheriting sprite and the three falling-particle effects.
#include "UI/FallingParticles.h"
#include "UI/SpriteWithInheritOpacity.h"
#include "UiTestSupport.h"
#include "engine/Actions.h"
#include "engine/Label.h"

namespace {

using engine::testing::advance;
using uitest::UiTest;

class OpacityTest : public UiTest {};

TEST_F(OpacityTest, OpacityReachesDirectChildrenOnly) {
    SpriteWithInheritOpacity* icon = SpriteWithInheritOpacity::createWithSpriteFrameName("closeButton.png");
    ASSERT_NE(icon, nullptr);
    engine::Label* amount = engine::Label::create("x3", "fonts/grobold.ttf", 12);
    engine::Sprite* plain = engine::Sprite::createWithSpriteFrameName("pop.png");
    engine::Label* grandchild = engine::Label::create("deep", "fonts/grobold.ttf", 12);
    plain->addChild(grandchild);
    // Nested one level down to show that the opacity travels on only through a child of this same
    // type.
    SpriteWithInheritOpacity* nested = SpriteWithInheritOpacity::create("Images/Common/empty.png");
    ASSERT_NE(nested, nullptr);
    engine::Label* nestedChild = engine::Label::create("on", "fonts/grobold.ttf", 12);
    nested->addChild(nestedChild);
    icon->addChild(amount);
    icon->addChild(plain);
    icon->addChild(engine::Node::create());  // no opacity: skipped
    icon->addChild(nested);

    icon->setOpacity(100);
    EXPECT_EQ(icon->getOpacity(), 100);
    EXPECT_EQ(amount->getOpacity(), 100);
    EXPECT_EQ(plain->getOpacity(), 100);
    // The plain sprite takes the new opacity itself but does not hand it on, so its label keeps
    // the full 255.
    EXPECT_EQ(grandchild->getOpacity(), 255);
    // Reached in two steps: the outer icon sets the nested one, whose own setter then sets its
    // child.
    EXPECT_EQ(nestedChild->getOpacity(), 100);

    // A fade action goes through the same setter.
    scene->addChild(icon);
    icon->runAction(engine::FadeOut::create(0.5f));
    advance(0.5);
    // The fade changes the icon through setOpacity on its way to 0, so the child follows without
    // an action of its own.
    EXPECT_EQ(amount->getOpacity(), 0);
    EXPECT_EQ(grandchild->getOpacity(), 255);
}

TEST_F(OpacityTest, MissingPicturesGiveNull) {
    // An unknown name and a null are separate cases for each way of creating the sprite. All give
    // null, so callers must check the result before using it.
    EXPECT_EQ(SpriteWithInheritOpacity::createWithSpriteFrameName("noSuchFrame.png"), nullptr);
    EXPECT_EQ(SpriteWithInheritOpacity::createWithSpriteFrameName(nullptr), nullptr);
    EXPECT_EQ(SpriteWithInheritOpacity::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(SpriteWithInheritOpacity::create(nullptr), nullptr);
    EXPECT_EQ(SpriteWithInheritOpacity::create("Images/Common/noSuchImage.png"), nullptr);
}

class FallingParticlesTest : public UiTest {};

TEST_F(FallingParticlesTest, EachFallHasItsTextureRateSpreadAndSize) {
    struct Case {
        const char* what;
        engine::ParticleSystem* system;
        // The values in which the three effects differ. What they have in common is written
        // directly into the checks in the loop.
        float emissionRate, tangentialVar, startSize;
    };
    // The particle totals differ widely, yet the emission rate stays at each effect's own figure:
    // 700 petals are still emitted at a rate of 1, so the rate does not follow from the total.
    const Case cases[] = {
        {"snow", ParticleSnowing::createWithTotalParticles(100), 2, 3, 10},
        {"petals", ParticlePetal::createWithTotalParticles(700), 1, 5, 13},
        {"leaves", ParticleLeaf::createWithTotalParticles(50), 1, 5, 18},
    };
    // A plain preset to compare with, so that the settings the effects leave alone are checked
    // against the engine's values and not against copied numbers.
    engine::SnowParticlePreset* preset = engine::SnowParticlePreset::createWithTotalParticles(100);
    for (const Case& c : cases) {
        // Stops the whole test, not just this case, because the lines below would use the null
        // pointer.
        ASSERT_NE(c.system, nullptr) << c.what;
        EXPECT_NE(c.system->getTexture(), nullptr) << c.what;
        EXPECT_FLOAT_EQ(c.system->getStartSpin(), 2000) << c.what;
        EXPECT_FLOAT_EQ(c.system->getStartSpinVar(), 500) << c.what;
        EXPECT_FLOAT_EQ(c.system->getEmissionRate(), c.emissionRate) << c.what;
        EXPECT_FLOAT_EQ(c.system->getSpeed(), 20) << c.what;
        EXPECT_FLOAT_EQ(c.system->getSpeedVar(), 10) << c.what;
        EXPECT_FLOAT_EQ(c.system->getRadialAccelVar(), 3) << c.what;
        EXPECT_FLOAT_EQ(c.system->getTangentialAccelVar(), c.tangentialVar) << c.what;
        EXPECT_EQ(c.system->getGravity(), engine::Point(0, -5)) << c.what;
        EXPECT_FLOAT_EQ(c.system->getStartSize(), c.startSize) << c.what;
        EXPECT_FLOAT_EQ(c.system->getStartSizeVar(), 5) << c.what;
        // The rest is the preset's.
        EXPECT_FLOAT_EQ(c.system->getLife(), preset->getLife()) << c.what;
        EXPECT_FLOAT_EQ(c.system->getAngle(), preset->getAngle()) << c.what;
        EXPECT_EQ(c.system->getPosVar(), preset->getPosVar()) << c.what;
        EXPECT_FLOAT_EQ(c.system->getDuration(), preset->getDuration()) << c.what;
    }
    // The total passed to the creator must reach the system unchanged. The petals are used as
    // their 700 differs from the preset's 100.
    EXPECT_EQ(cases[1].system->getTotalParticles(), 700u);
}

}  // namespace

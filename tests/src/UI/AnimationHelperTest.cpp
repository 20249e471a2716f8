// The animation helper: effects sampled on the clock, the light wheel and frame animations.
#include <cstdlib>
#include <string>

#include "UI/AnimationHelper.h"
#include "UI/LabelWithStroke.h"
#include "UiTestSupport.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/ParticleSystem.h"
#include "engine/RefPtr.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

namespace {

using engine::Point;
using engine::testing::advance;
using engine::testing::runFrames;
using uitest::UiTest;

class AnimationHelperTest : public UiTest {
protected:
    // Puts a sprite into the scene at (100, 100), so the positions expected in the tests are
    // offsets from there. The scene holds the node; a test that looks at it after its removal
    // needs a reference of its own.
    engine::Sprite* sprite() {
        engine::Sprite* node = engine::Sprite::createWithSpriteFrameName("closeButton.png");
        node->setPosition(Point(100, 100));
        scene->addChild(node);
        return node;
    }
};

TEST_F(AnimationHelperTest, OneSharedInstanceExistsBeforeAnyoneAsks) {
    AnimationHelper* helper = AnimationHelper::getInstance();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper, AnimationHelper::getInstance());
    // No caller here retains the helper, so the count of at least 1 has to be a reference it holds
    // on itself.
    EXPECT_GE(helper->retainCount(), 1u);
}

TEST_F(AnimationHelperTest, AWiggleEndsWhereItStarted) {
    engine::Sprite* node = sprite();
    // Sampled at 0.3, 0.4 and 0.5 s the turn is -10, 10 and -10 degrees, and by 0.7 s it is back
    // at 0. No action may remain then, because this effect runs once and does not repeat.
    AnimationHelper::shakeSpriteOnce(node, 10);
    advance(0.2);
    EXPECT_NEAR(node->getRotation(), 0, 1e-3);
    advance(0.1);
    EXPECT_NEAR(node->getRotation(), -10, 1e-3);
    advance(0.1);
    EXPECT_NEAR(node->getRotation(), 10, 1e-3);
    advance(0.1);
    EXPECT_NEAR(node->getRotation(), -10, 1e-3);
    advance(0.2);
    EXPECT_NEAR(node->getRotation(), 0, 1e-3);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(AnimationHelperTest, AttentionEffectsRepeatAndComeBackToTheStart) {
    // The three nodes share one clock, so every advance below moves all of them, and the times in
    // the comments count from this common start.
    engine::Sprite* breathing = sprite();
    AnimationHelper::ambientScale(breathing, 1.2f, 0.5f);
    engine::Sprite* pulsing = sprite();
    AnimationHelper::suddenScale(pulsing, 1);
    engine::Sprite* hopping = sprite();
    AnimationHelper::jumpAndScale(hopping);

    // With 0.5 given, the growth to 1.2 takes 0.5 s and the way back another 0.5 s, so a full
    // breath lasts 1 s.
    advance(0.5);
    EXPECT_NEAR(breathing->getScale(), 1.2f, 1e-3);
    advance(0.5);
    EXPECT_NEAR(breathing->getScale(), 1, 1e-3);
    advance(0.1);  // 1.1 s: the squash has run
    EXPECT_NEAR(pulsing->getScaleX(), 0.9f, 1e-3);
    EXPECT_NEAR(pulsing->getScaleY(), 1.1f, 1e-3);
    advance(0.21);  // 1.31 s: the cycle is over
    EXPECT_NEAR(pulsing->getScaleX(), 1, 1e-3);
    EXPECT_NEAR(pulsing->getScaleY(), 1, 1e-3);
    // Written as a difference to bring the clock to 3.05 s from the start, where the hop is at its
    // top, 20 above the resting height of 100.
    advance(3.05 - 1.31);
    EXPECT_NEAR(hopping->getPositionY(), 120, 1e-2);
    // At 3.18 s the node has landed and is squashed to 0.9 of its width; 0.24 s later it has its
    // normal width again.
    advance(0.05 + 0.08);
    EXPECT_NEAR(hopping->getPositionY(), 100, 1e-2);
    EXPECT_NEAR(hopping->getScaleX(), 0.9f, 1e-3);
    advance(0.24);
    EXPECT_NEAR(hopping->getScaleX(), 1, 1e-3);
    // The effect has come back to its start more than once and its action is still there, which
    // shows that it repeats.
    EXPECT_EQ(breathing->numberOfRunningActions(), 1u);
}

TEST_F(AnimationHelperTest, BounceAndSwingStartsRaisedAndTilted) {
    engine::Sprite* node = sprite();
    AnimationHelper::bounceAndSwing(node);
    // The starting pose is set at once, before any time passes: 10 points up and tilted by -10
    // degrees.
    EXPECT_EQ(node->getPosition(), Point(100, 110));
    EXPECT_FLOAT_EQ(node->getRotation(), -10);
    // The two motions have different periods. The height goes from 110 to 100 and back in 1.2 s,
    // while the tilt needs 1.2 s for one way, from -10 to 10, and is at -10 again only after 2.4
    // s.
    advance(0.6);
    EXPECT_NEAR(node->getPositionY(), 100, 1e-2);
    advance(0.6);
    EXPECT_NEAR(node->getPositionY(), 110, 1e-2);
    EXPECT_NEAR(node->getRotation(), 10, 1e-2);
    advance(1.2);
    EXPECT_NEAR(node->getRotation(), -10, 1e-2);
}

TEST_F(AnimationHelperTest, CirclingStarsGoRoundARectangle) {
    engine::Sprite* node = sprite();
    AnimationHelper::circulatingStars(node, 40, 20, Point(0, 0), 80, 0.2f);
    ASSERT_EQ(node->getChildrenCount(), 1u);
    // A checked cast, so a child of another type gives null and stops the test at the assertion
    // instead of being read as a particle system.
    auto* stars = dynamic_cast<engine::ParticleSystem*>(node->getChildren()->objectAtIndex(0));
    ASSERT_NE(stars, nullptr);
    // The negative order draws the stars behind the node that carries them.
    EXPECT_EQ(stars->getZOrder(), -1);
    EXPECT_NE(stars->getTexture(), nullptr);
    EXPECT_EQ(stars->getTotalParticles(), 250u);
    EXPECT_FLOAT_EQ(stars->getLife(), 0.6f);
    EXPECT_FLOAT_EQ(stars->getSpeed(), 40);
    EXPECT_FLOAT_EQ(stars->getStartColor().g, 0.588f);
    EXPECT_FLOAT_EQ(stars->getStartColorVar().a, 0.5f);
    EXPECT_EQ(stars->getPosition(), Point(-2.5f, -2.5f));
    // The stars go 20 up in the first 0.2 s (-2.5 to 17.5), then 40 to the right in the next 0.2 s
    // (-2.5 to 37.5), and the remaining two sides take 0.4 s. A side's time does not depend on its
    // length, so they move faster along the longer sides.
    advance(0.2);
    EXPECT_NEAR(stars->getPositionY(), 17.5f, 1e-3);
    advance(0.2);
    EXPECT_NEAR(stars->getPositionX(), 37.5f, 1e-3);
    advance(0.4);
    EXPECT_NEAR(stars->getPositionX(), -2.5f, 1e-3);
    EXPECT_NEAR(stars->getPositionY(), -2.5f, 1e-3);
}

// Records how often the callback came and how opaque the node was at that moment, which could not
// be found out after the fade.
class CallbackProbe : public engine::Object {
public:
    void fired(engine::Node* node, void*) {
        ++calls;
        // The cast is unchecked, so the action may run only on a sprite. The starting value of -1
        // is no valid opacity and tells a missing call from a fully transparent node.
        opacityAtCall = static_cast<engine::Sprite*>(node)->getOpacity();
    }
    int calls = 0;
    int opacityAtCall = -1;
};

TEST_F(AnimationHelperTest, FlyToAndFadeCallsBackAsTheFadeStartsThenRemovesTheNode) {
    AnimationHelper::flyToAndFade(nullptr, Point(), 1, 0, nullptr);
    CallbackProbe probe;
    engine::Sprite* node = sprite();
    // The effect ends by taking the node out of the scene, and this reference keeps it alive for
    // the last check.
    engine::RefPtr<engine::Node> heldNode(node);
    AnimationHelper::flyToAndFade(node, Point(300, 200), 0.5f, 0.1f,
                                  engine::CallFuncND::create(&probe, engine::handler(&CallbackProbe::fired), nullptr));
    // At 0.3 s the node stands at 90, 10 points further from its target than its start at 100: it
    // draws back before it flies to 300.
    advance(0.3);
    EXPECT_NEAR(node->getPositionX(), 90, 1e-2);
    advance(0.3);
    EXPECT_NEAR(node->getPositionX(), 300, 1e-2);
    EXPECT_NEAR(node->getScale(), 0.5f, 1e-3);
    EXPECT_EQ(probe.calls, 0);
    // The callback comes between 0.6 and 0.7 s, after the arrival. An opacity above 200 and a
    // parent that is still set place it at the start of the fade and not at its end.
    advance(0.1);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_GT(probe.opacityAtCall, 200);
    EXPECT_NE(node->getParent(), nullptr);
    advance(0.3);
    EXPECT_EQ(node->getParent(), nullptr);
}

TEST_F(AnimationHelperTest, TextOverACellPopsTurnsGoldAndFloatsAway) {
    // Without a parent or without a text no label is made. This is checked while the scene is
    // still empty, so a stray child would show in the count.
    AnimationHelper::showTextOverCell("x2", Point(50, 50), 3, 0.5f, nullptr);
    AnimationHelper::showTextOverCell(nullptr, Point(50, 50), 3, 0.5f, scene);
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    AnimationHelper::showTextOverCell("x2", Point(50, 50), 3, 0.5f, scene);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* label = dynamic_cast<LabelWithStroke*>(scene->getChildren()->objectAtIndex(0));
    ASSERT_NE(label, nullptr);
    // The label removes itself when it is done, so the test needs its own reference to read the
    // parent afterwards.
    engine::RefPtr<engine::Node> heldLabel(label);
    EXPECT_EQ(label->getZOrder(), 3);
    EXPECT_EQ(label->getFontName(), "fonts/impact.ttf");
    EXPECT_FLOAT_EQ(label->getFontSize(), 23);
    EXPECT_FLOAT_EQ(label->getStrokeSize(), 2);
    // The label starts at scale 0, so it cannot be seen until it pops up to full size, which it
    // has reached by 0.9 s.
    EXPECT_FLOAT_EQ(label->getScale(), 0);
    advance(0.9);
    EXPECT_NEAR(label->getScale(), 1, 1e-3);
    advance(0.3);  // 1.2 s
    EXPECT_EQ(label->getColor(), engine::Color3B(255, 201, 11));
    advance(0.3);  // 1.5 s: the dip is done; the outline turned black at 1.3 s and hides at 1.55 s
    EXPECT_NEAR(label->getPositionY(), 40, 1e-2);
    // The outline is drawn by a sprite of its own, so its colour and visibility are checked apart
    // from the label's gold.
    engine::Sprite* outline = label->getStroke()->getSprite();
    EXPECT_EQ(outline->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_TRUE(outline->isVisible());
    // At 1.6 s the outline has been hidden, while the label itself stays in the scene until some
    // time before 1.9 s.
    advance(0.1);
    EXPECT_FALSE(outline->isVisible());
    advance(0.3);
    EXPECT_EQ(label->getParent(), nullptr);
}

TEST_F(AnimationHelperTest, TheLightWheelHasItsRaysAndGlowAndTurnsForEver) {
    engine::Node* wheel = AnimationHelper::createSpinLightWheel(4, engine::Color3B(255, 0, 0), 2, 0.5f, 1.5f,
                                                                Point(10, 20), nullptr, nullptr, 0);
    ASSERT_NE(wheel, nullptr);
    auto* root = static_cast<engine::Sprite*>(wheel);
    // The anchor is the middle of the ray's lower edge, so the wheel turns about the foot of its
    // rays and not about the picture's centre.
    EXPECT_EQ(root->getAnchorPoint(), Point(0.5f, 0));
    EXPECT_EQ(root->getPosition(), Point(10, 20));
    EXPECT_EQ(root->getColor(), engine::Color3B(255, 0, 0));
    ASSERT_EQ(wheel->getChildrenCount(), 4u);  // three more rays and the glow
    // The root is itself the ray at 0 degrees, so four rays need three children, one every 360 / 4
    // = 90 degrees. The glow is added after them and is therefore child 3.
    const float rotations[] = {90, 180, 270};
    for (unsigned k = 0; k < 3; ++k) {
        auto* ray = static_cast<engine::Sprite*>(wheel->getChildren()->objectAtIndex(k));
        EXPECT_FLOAT_EQ(ray->getRotation(), rotations[k]);
        EXPECT_EQ(ray->getPosition(), Point(15, 0));  // the 30-wide ray's base
        EXPECT_EQ(ray->getColor(), engine::Color3B(255, 0, 0));
    }
    auto* glow = static_cast<engine::Sprite*>(wheel->getChildren()->objectAtIndex(3));
    EXPECT_FLOAT_EQ(glow->getScale(), 1.5f);
    // The wheel is created at scale 0 and grows to the requested scale of 2 later, so it shows
    // nothing at first.
    EXPECT_FLOAT_EQ(wheel->getScale(), 0);

    scene->addChild(wheel);
    // The wheel waits for the 0.5 s it was given and then grows for 0.3 s, so the full scale is
    // reached at 0.8 s.
    advance(0.5 + 0.3);
    EXPECT_NEAR(wheel->getScale(), 2, 1e-3);
    advance(1.7);  // 2.5 s: grow and first half-turn done
    EXPECT_NEAR(wheel->getRotation(), 180, 1e-2);
    // The turning slows down in stages: 180 degrees by 2.5 s, 70 more by 4.5 s, then 90 more over
    // the next 5 s.
    advance(2);
    EXPECT_NEAR(wheel->getRotation(), 250, 1e-2);
    advance(5);
    EXPECT_NEAR(wheel->getRotation(), 340, 0.5);
    advance(30);
    EXPECT_NE(wheel->getParent(), nullptr);  // a lifetime of 0: never removed
}

TEST_F(AnimationHelperTest, ASingleRayWheelWithALifetimeRemovesItself) {
    engine::Node* wheel =
        AnimationHelper::createSpinLightWheel(1, engine::Color3B::WHITE, 1, 0, 0, Point(), "spinlight.png", nullptr, 1);
    ASSERT_NE(wheel, nullptr);
    // With one ray and a glow scale of 0 the root is the whole wheel, so it has neither further
    // rays nor a glow as children.
    EXPECT_EQ(wheel->getChildrenCount(), 0u);
    engine::RefPtr<engine::Node> heldWheel(wheel);
    scene->addChild(wheel);
    // The lifetime of 1 s is not the moment of removal: the wheel is still in the scene at 1.1 s
    // and gone by 1.25 s. Code that waits for it to disappear has to allow for this remainder.
    advance(1.1);
    EXPECT_NE(wheel->getParent(), nullptr);
    advance(0.15);
    EXPECT_EQ(wheel->getParent(), nullptr);
    // An unknown ray picture gives no wheel at all, not one with rays left out, so callers have to
    // check for null.
    EXPECT_EQ(
        AnimationHelper::createSpinLightWheel(3, engine::Color3B::WHITE, 1, 0, 1, Point(), "noRay.png", nullptr, 0),
        nullptr);
}

TEST_F(AnimationHelperTest, NullNodesAreIgnored) {
    // There is no result to compare here: the test passes when all of these calls return. The last
    // two are called on the shared instance and need the same guard as the static effects.
    AnimationHelper::shakeSpriteOnce(nullptr, 5);
    AnimationHelper::ambientScale(nullptr, 1.1f, 1);
    AnimationHelper::suddenScale(nullptr, 1);
    AnimationHelper::bounceAndSwing(nullptr);
    AnimationHelper::jumpAndScale(nullptr);
    AnimationHelper::circulatingStars(nullptr, 1, 1, Point(), 1, 1);
    AnimationHelper::playAmbientAnimation(nullptr, "x");
    AnimationHelper::getInstance()->removeSpriteCallback(nullptr);
    AnimationHelper::getInstance()->_spinLightRotateHelper(nullptr);
    SUCCEED();
}

// --- Frame animations ---

TEST(FrameNameTest, FormatsANameAndANumberWithinTwentyNineCharacters) {
    struct Case {
        const char* format;
        const char* name;
        int index;
        std::string expected;
    };
    // A usable format has one %s followed by one %d, whose width may be given; %% stands for a
    // percent sign. So "%s%4d.png" with 12 gives "Ring  12.png", padded with two spaces. Other
    // formats give an empty name and are never passed on to formatting, where a %s would read the
    // number as a pointer and a %n would write to memory.
    const Case cases[] = {
        {"%s_%d.png", "DaubAnimation", 0, "DaubAnimation_0.png"},
        {"%s%04d.png", "Ring", 1, "Ring0001.png"},
        {"%s%4d.png", "Ring", 12, "Ring  12.png"},
        {"%s_%d.png", "Neg", -3, "Neg_-3.png"},
        {"%s%%%d", "Pct", 5, "Pct%5"},
        {"%s_%d.png", "TwentyFiveCharactersLong", 9, "TwentyFiveCharactersLong_9.png"},  // 30: too long
        {"%s_%d.png", "TwentyFourCharactersLon", 9, "TwentyFourCharactersLon_9.png"},    // 29 fits
        {"%d_%s.png", "Swap", 1, ""},
        {"%s_%x.png", "Hex", 1, ""},
        {"%s_%s.png", "Twice", 1, ""},
        {"%s.png", "NoNumber", 1, ""},
        {"%s_%d_%d.png", "TwoNumbers", 1, ""},
        {"%s_%n", "Write", 1, ""},
    };
    for (const Case& c : cases) {
        std::string expected = c.expected;
        // The table holds the full names, and the limit is applied here. 24 letters and "_9.png"
        // make 30 characters and are expected to come back empty; 23 letters make 29 and stay. The
        // name is dropped as a whole, not cut short.
        if (expected.size() > 29) expected.clear();
        EXPECT_EQ(AnimationHelper::frameName(c.format, c.name, c.index), expected) << c.format << " " << c.name;
    }
    EXPECT_EQ(AnimationHelper::frameName(nullptr, "x", 1), "");
    EXPECT_EQ(AnimationHelper::frameName("%s%d", nullptr, 1), "");
}

// Sheets written into a folder of the test's own, named by full path.
class FrameAnimationTest : public UiTest {
protected:
    // A sheet of format 0 with the named 10 x 10 frames over a copy of the common sheet's image.
    std::string writeSheet(const std::string& name, const std::vector<std::string>& frames) {
        // Frames are laid out in the order given, which lets a test leave one out and so make a
        // gap.
        std::string body;
        int x = 0;
        for (const auto& frame : frames) {
            body += "<key>" + frame + "</key><dict><key>x</key><integer>" + std::to_string(x) +
                    "</integer><key>y</key><integer>0</integer><key>width</key><integer>10</integer>"
                    "<key>height</key><integer>10</integer><key>offsetX</key><real>0</real><key>offsetY</key>"
                    "<real>0</real><key>originalWidth</key><integer>10</integer><key>originalHeight</key>"
                    "<integer>10</integer></dict>";
            // A step of 12 for frames 10 wide leaves 2 pixels between them, so no two frames share
            // a part of the image.
            x += 12;
        }
        const std::string plist =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" + body +
            "</dict><key>metadata</key><dict><key>format</key><integer>0</integer><key>textureFileName</key><string>" +
            name + ".png</string></dict></dict></plist>\n";
        // The image gets the very name the plist gives as its texture, in the same folder. The
        // returned value is the plist's path, which the tests pass on to the helper.
        folder.write(name + ".png", picture());
        return folder.write(name + ".plist", plist);
    }
    std::string path(const std::string& name) const { return folder.file(name); }
    // Reads the common sheet's image as raw bytes, so that the written sheets have a picture that
    // can really be loaded. If the file cannot be opened the result is an empty string, and the
    // sheet is then written with an empty image.
    static std::string picture() {
        testsupport::TempDir none;
        // Without the variable the path is relative, so the test then has to run from the folder
        // that contains "assets".
        const char* assets = std::getenv("BINGO_ASSETS_DIR");
        FILE* f = std::fopen((std::string(assets ? assets : "assets") + "/Images/Common/common.png").c_str(), "rb");
        std::string data;
        if (!f) return data;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
        std::fclose(f);
        return data;
    }
    // Gives null for a frame that is not in the cache, which the tests take as the proof that a
    // sheet was unloaded or never loaded.
    static engine::SpriteFrame* frame(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->spriteFrameByName(name);
    }
    static engine::Animation* animation(const std::string& name) {
        return engine::AnimationCache::getInstance()->animationByName(name);
    }

    // A member of the fixture, so each test writes into its own folder and cannot pick up a sheet
    // of the same name from another test.
    testsupport::TempDir folder;
};

TEST_F(FrameAnimationTest, AllFramesPresentMakeACachedAnimation) {
    const std::string plist = writeSheet("daub", {"Daub_0.png", "Daub_1.png", "Daub_2.png"});
    const std::string texture = path("daub.png");
    // The duration is for the whole run: 0.6 s over 3 frames gives the 0.2 s per frame checked
    // below. The last argument is the number of the first frame.
    ASSERT_TRUE(AnimationHelper::initializeSpriteAnimation("Daub", texture.c_str(), plist.c_str(), 3, 0.6f, false,
                                                           "%s_%d.png", 0));
    engine::Animation* daub = animation("Daub");
    ASSERT_NE(daub, nullptr);
    EXPECT_EQ(daub->getFrameCount(), 3u);
    EXPECT_FLOAT_EQ(daub->getDelayPerUnit(), 0.2f);

    engine::Sprite* node = engine::Sprite::createWithSpriteFrame(frame("Daub_0.png"));
    scene->addChild(node);
    AnimationHelper::playAmbientAnimation(node, "Daub");
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    // 0.25 s falls into the second frame, which is shown from 0.2 to 0.4 s.
    advance(0.25);
    EXPECT_TRUE(node->isFrameDisplayed(frame("Daub_1.png")));
    // At 0.85 s in total the animation is 0.25 s into its second run. Either of the first two
    // frames is accepted; the third would mean that it had stopped at its end.
    advance(0.6);
    EXPECT_TRUE(node->isFrameDisplayed(frame("Daub_0.png")) || node->isFrameDisplayed(frame("Daub_1.png")));
    // An unknown name starts nothing and leaves the running animation alone, so the count stays at
    // 1.
    AnimationHelper::playAmbientAnimation(node, "NoSuchAnimation");
    EXPECT_EQ(node->numberOfRunningActions(), 1u);

    node->stopAllActions();
    // Cleaning up drops both the cached animation and the sheet's frames, so a later use has to
    // initialize it again.
    AnimationHelper::cleanupSpriteAnimation("Daub", plist.c_str(), false);
    EXPECT_EQ(animation("Daub"), nullptr);
    EXPECT_EQ(frame("Daub_2.png"), nullptr);
}

TEST_F(FrameAnimationTest, AMissingOrOverlongFrameNameLoadsNothing) {
    const std::string plist = writeSheet("ring", {"Ring0001.png", "Ring0002.png"});
    const std::string texture = path("ring.png");
    // Three frames counted from 1 are Ring0001 to Ring0003, and the sheet lacks the last. The two
    // that were found must not stay behind, so the sheet is unloaded again and no shorter
    // animation is made.
    EXPECT_FALSE(AnimationHelper::initializeSpriteAnimation("Ring", texture.c_str(), plist.c_str(), 3, 1, false,
                                                            "%s%04d.png", 1));
    EXPECT_EQ(animation("Ring"), nullptr);
    EXPECT_EQ(frame("Ring0001.png"), nullptr);

    // The same sheet works when asked for the two frames it has, so the failed attempt left
    // nothing that stands in the way.
    EXPECT_TRUE(AnimationHelper::initializeSpriteAnimation("Ring", texture.c_str(), plist.c_str(), 2, 1, false,
                                                           "%s%04d.png", 1));
    EXPECT_NE(animation("Ring"), nullptr);

    // A name of 30 characters cannot be a frame, even when a frame of that name is loaded.
    const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWX";  // 24 + "_0.png" = 30
    // The frame is really in the sheet, so the failure can only come from the length of its name.
    // The sheet is taken out again here as well.
    const std::string longPlist = writeSheet("long", {longName + "_0.png"});
    EXPECT_FALSE(AnimationHelper::initializeSpriteAnimation(longName.c_str(), path("long.png").c_str(),
                                                            longPlist.c_str(), 1, 1, false, "%s_%d.png", 0));
    EXPECT_EQ(animation(longName), nullptr);
    EXPECT_EQ(frame(longName + "_0.png"), nullptr);
}

TEST_F(FrameAnimationTest, NumberedSheetsLoadUpToTheFirstGap) {
    writeSheet("multi0", {"Multi_0.png", "Multi_1.png"});
    writeSheet("multi1", {"Multi_2.png"});
    writeSheet("multi3", {"Multi_3.png"});  // after the gap at 2: never loaded
    // The {n} is replaced by 0, 1, 2 and so on, for the plist and its image alike.
    const std::string plists = path("multi{n}.plist");
    const std::string textures = path("multi{n}.png");
    // Sheets 0 and 1 load and hold the three frames between them. Sheet 2 does not exist, so the
    // search ends there and sheet 3 is never reached.
    ASSERT_TRUE(AnimationHelper::initializeSpriteAnimation("Multi", textures.c_str(), plists.c_str(), 3, 0.3f, true,
                                                           "%s_%d.png", 0));
    EXPECT_NE(frame("Multi_2.png"), nullptr);
    EXPECT_EQ(frame("Multi_3.png"), nullptr);
    EXPECT_EQ(animation("Multi")->getFrameCount(), 3u);

    // Removal needs the same pattern and the same flag as loading, because it has to go through
    // the numbered sheets again.
    AnimationHelper::cleanupSpriteAnimation("Multi", plists.c_str(), true);
    EXPECT_EQ(frame("Multi_0.png"), nullptr);
    EXPECT_EQ(frame("Multi_2.png"), nullptr);
    EXPECT_EQ(animation("Multi"), nullptr);

    // A frame beyond the loaded sheets unloads all of them.
    EXPECT_FALSE(AnimationHelper::initializeSpriteAnimation("Multi", textures.c_str(), plists.c_str(), 4, 0.3f, true,
                                                            "%s_%d.png", 0));
    // The fourth frame, Multi_3.png, is in the sheet behind the gap and so counts as missing.
    EXPECT_EQ(frame("Multi_0.png"), nullptr);
    EXPECT_EQ(animation("Multi"), nullptr);
}

TEST_F(FrameAnimationTest, SheetPatternsNeedTheirPlaceholder) {
    // A pattern that matches no file is still a success: the first gap is at 0 and nothing is
    // loaded. A false result tells of an unusable pattern, not of missing sheets, so callers
    // cannot take true to mean that frames are there.
    EXPECT_TRUE(AnimationHelper::loadMultiTexture(path("none{n}.plist").c_str(), path("none{n}.png").c_str()));
    // Without {n} the name could not change from one sheet to the next, so such a pattern is
    // refused, as is a null one.
    EXPECT_FALSE(AnimationHelper::loadMultiTexture(path("none.plist").c_str(), path("none{n}.png").c_str()));
    EXPECT_FALSE(AnimationHelper::loadMultiTexture(nullptr, path("none{n}.png").c_str()));
    EXPECT_TRUE(AnimationHelper::removeMultiTexture(path("none{n}.plist").c_str()));
    EXPECT_FALSE(AnimationHelper::removeMultiTexture(path("none.plist").c_str()));
    EXPECT_FALSE(AnimationHelper::removeMultiTexture(nullptr));

    // The sheet and its frame are valid, so each refusal below comes from the one argument that is
    // wrong: the name, the texture, the plist, the number of frames, the duration or the format.
    const std::string plist = writeSheet("guard", {"G_0.png"});
    const std::string texture = path("guard.png");
    EXPECT_FALSE(AnimationHelper::initializeSpriteAnimation(nullptr, texture.c_str(), plist.c_str(), 1, 1, false,
                                                            "%s_%d.png", 0));
    EXPECT_FALSE(AnimationHelper::initializeSpriteAnimation("G", nullptr, plist.c_str(), 1, 1, false, "%s_%d.png", 0));
    EXPECT_FALSE(
        AnimationHelper::initializeSpriteAnimation("G", texture.c_str(), nullptr, 1, 1, false, "%s_%d.png", 0));
    EXPECT_FALSE(
        AnimationHelper::initializeSpriteAnimation("G", texture.c_str(), plist.c_str(), 0, 1, false, "%s_%d.png", 0));
    EXPECT_FALSE(
        AnimationHelper::initializeSpriteAnimation("G", texture.c_str(), plist.c_str(), 1, 0, false, "%s_%d.png", 0));
    EXPECT_FALSE(
        AnimationHelper::initializeSpriteAnimation("G", texture.c_str(), plist.c_str(), 1, 1, false, nullptr, 0));
    EXPECT_EQ(animation("G"), nullptr);
}

}  // namespace

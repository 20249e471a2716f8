// The winning-pattern pop-ups: the normal round's thirteen pictures and four headings at their
// places, the tutorial's tip, the atlas's life with the pop-up, and the blackout pop-up with and
// without its layout document (the free-boost pop-up needs its document the same way).
#include <dirent.h>
#include <unistd.h>

#include <set>
#include <string>

#include "BingoGame/BlackoutWinPatternContent.h"
#include "BingoGame/BlackoutWinPatternPopUp.h"
#include "BingoGame/FreeBoostPopUp.h"
#include "BingoGame/WinningPatternPopUp.h"
#include "Lobby/TutorialManager.h"
#include "RoundPopUpTestSupport.h"
#include "UI/LabelWithStroke.h"
#include "UI/TipsLabel.h"
#include "engine/BitmapLabel.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"
#include "testsupport/TempDir.h"

namespace {

using engine::Point;
using engine::Size;
using uitest::advance;

// Used to unload the sheet and to ask whether it is loaded, so it has to be the same path the
// pop-up loads.
const char* const kAtlas = "Images/BingoGame/winning_pattern.plist";

class WinningPatternPopUpTest : public roundpopups::RoundPopUpTest {
protected:
    static engine::SpriteFrameCache* frames() { return engine::SpriteFrameCache::getInstance(); }
};

// Walks the button layer once, sorts each child by its type and checks it on the spot. The totals
// after the loop prove that the expected children were really met, since the checks inside it
// would pass on an empty layer.
TEST_F(WinningPatternPopUpTest, ThirteenPatternsFourHeadingsAndFourPanelsAtTheirPlaces) {
    WinningPatternPopUp* popUp = WinningPatternPopUp::create(nullptr);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getPopUpPreferredSize(), Size(460, 287));
    EXPECT_EQ(popUp->getOpacity(), 150);
    EXPECT_EQ(popUp->getCloseButton()->getSize(), Size(40, 40));

    // Expected places by frame name. Neighbours in the vertical and horizontal groups are 61 apart
    // and their two rows 47 apart, for example x = -167, -106, -45 and y = 42, -5.
    const struct {
        const char* frame;
        float x, y;
    } patterns[] = {
        {"vertical1.png", -167, 42},   {"vertical2.png", -106, 42},  {"vertical3.png", -45, 42},
        {"vertical4.png", -167, -5},   {"vertical5.png", -106, -5},  {"horizontal1.png", 44, 42},
        {"horizontal2.png", 105, 42},  {"horizontal3.png", 166, 42}, {"horizontal4.png", 44, -5},
        {"horizontal5.png", 105, -5},  {"diagonal1.png", -147, -93}, {"diagonal2.png", -74, -93},
        {"fourCorners.png", 105, -93},
    };
    std::set<std::string> headings;
    int pictures = 0, panels = 0, hints = 0;
    for (engine::Object* child : *popUp->getButtonLayer()->getChildren()) {
        auto* node = static_cast<engine::Node*>(child);
        // A child takes the first branch that fits, so the more specific types are tried before
        // plain Sprite. A child of another type is passed over.
        if (auto* label = dynamic_cast<engine::BitmapLabel*>(node)) {
            EXPECT_EQ(label->getFntFile(), "fonts/Grobold20-white.fnt");
            EXPECT_FLOAT_EQ(label->getScale(), 0.8f);
            EXPECT_EQ(label->getZOrder(), 2);
            // Text and place are joined into one key such as "VERTICAL -112,78", which makes the
            // comparison independent of child order. The casts cut off fractions toward zero, so
            // -112.5 would also read as -112.
            headings.insert(label->getString() + " " + std::to_string(static_cast<int>(label->getPositionX())) + "," +
                            std::to_string(static_cast<int>(label->getPositionY())));
        } else if (auto* box = dynamic_cast<engine::Scale9Sprite*>(node)) {
            ++panels;
            EXPECT_EQ(box->getAnchorPoint(), Point(0, 0));
            EXPECT_EQ(box->getZOrder(), 0);
            EXPECT_FLOAT_EQ(box->getPreferredSize().width, 200);
        } else if (auto* hint = dynamic_cast<engine::Label*>(node)) {
            ++hints;
            EXPECT_EQ(hint->getString(), "Tap BINGO when you complete ANY of these patterns!");
            EXPECT_EQ(hint->getColor(), engine::Color3B(41, 4, 0));
            EXPECT_EQ(hint->getPosition(), Point(0, 107));
        } else if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
            bool found = false;
            // The picture is recognised by the frame it shows, not by its position, so a misplaced
            // one is reported by name. A frame outside the table leaves found false.
            for (const auto& p : patterns)
                if (sprite->isFrameDisplayed(frames()->spriteFrameByName(p.frame))) {
                    found = true;
                    EXPECT_EQ(sprite->getPosition(), Point(p.x, p.y)) << p.frame;
                }
            EXPECT_TRUE(found);
            EXPECT_EQ(sprite->getZOrder(), 2);
            ++pictures;
        }
    }
    EXPECT_EQ(pictures, 13);
    EXPECT_EQ(panels, 4);
    EXPECT_EQ(hints, 1);
    EXPECT_EQ(headings, (std::set<std::string>{"VERTICAL -112,78", "HORIZONTAL 104,78", "DIAGONAL -112,-56",
                                               "FOUR CORNERS 104,-56"}));
}

// The first pop-up is watched for three seconds, past the moment when a tip would appear, and is
// removed before the tutorial one is shown.
TEST_F(WinningPatternPopUpTest, TheTapTipShowsTwoSecondsAfterEntryOnlyInTheTutorial) {
    WinningPatternPopUp* outside = WinningPatternPopUp::create(nullptr);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->getTutorialTip(), nullptr);
    outside->show(scene, PopUpLayer::kPopUpPriorityNormal);
    advance(3);
    // The container is searched as well, so a tip added without being returned by getTutorialTip()
    // would still be noticed.
    for (engine::Object* child : *outside->getContainer()->getChildren())
        EXPECT_EQ(dynamic_cast<TipsLabel*>(child), nullptr);
    outside->removeFromParentAndCleanup(true);

    // Must be set before create(), because the tip already exists when create() returns, ahead of
    // show().
    TutorialManager::getInstance()->setInTutorial(true);
    WinningPatternPopUp* popUp = WinningPatternPopUp::create(nullptr);
    ASSERT_NE(popUp, nullptr);
    TipsLabel* tip = popUp->getTutorialTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getParent(), popUp->getContainer());
    EXPECT_EQ(tip->getZOrder(), 3);
    EXPECT_EQ(tip->getDirection(), kTipsDirectionRight);
    EXPECT_EQ(tip->getTextLabel()->getString(), "TAP!");
    // The arrow's head at the close button's left edge.
    Button* close = popUp->getCloseButton();
    // A second label with the same text and direction works out the expected place, so the test
    // need not know the label's own size. With a close button 40 wide, the arrow head belongs 20
    // left of the button's position.
    TipsLabel* probe = TipsLabel::create("TAP!", kTipsDirectionRight);
    probe->setArrowHeadPos(close->getPosition() - Point(close->getSize().width / 2, 0));
    EXPECT_EQ(tip->getHomePosition(), probe->getHomePosition());

    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    // The two steps bracket the delay: still hidden at 1.9 seconds, visible at 2.1.
    advance(1.9);
    EXPECT_FALSE(tip->isVisible());
    advance(0.2);
    EXPECT_TRUE(tip->isVisible());
}

TEST_F(WinningPatternPopUpTest, TheAtlasGoesWithThePopUpAndComesBackWithTheNext) {
    // Clears what an earlier pop-up may have left, so the frame found after create() must come
    // from that call.
    frames()->removeSpriteFramesFromFile(kAtlas);
    ASSERT_EQ(frames()->spriteFrameByName("fourCorners.png"), nullptr);
    {
        // This reference outlives the close button's tap. It keeps the pop-up, and with it the
        // atlas, until the block ends.
        engine::RefPtr<WinningPatternPopUp> popUp = WinningPatternPopUp::create(nullptr);
        ASSERT_NE(popUp, nullptr);
        EXPECT_NE(frames()->spriteFrameByName("fourCorners.png"), nullptr);
        popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
        advance(0.7);
        roundpopups::tapButton(popUp->getCloseButton());
        advance(0.5);
        EXPECT_NE(frames()->spriteFrameByName("fourCorners.png"), nullptr) << "still held";
    }
    // Time passes after the last reference has gone, so that any release left to the frame loop is
    // done before the checks.
    advance(0.1);
    EXPECT_EQ(frames()->spriteFrameByName("fourCorners.png"), nullptr);
    // The record of the loaded sheet must go together with its frames; if it stayed, a later load
    // could take the sheet as present and bring nothing back.
    EXPECT_FALSE(frames()->isSheetLoaded(kAtlas));

    WinningPatternPopUp* next = WinningPatternPopUp::create(nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(frames()->spriteFrameByName("vertical3.png"), nullptr);
    // Adds one for each sprite that shows the frame, so exactly one picture of the new pop-up uses
    // the reloaded vertical3.png.
    int pictures = 0;
    for (engine::Object* child : *next->getButtonLayer()->getChildren())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
            pictures += sprite->isFrameDisplayed(frames()->spriteFrameByName("vertical3.png"));
    EXPECT_EQ(pictures, 1);
}

// Finding the tagged child with its own class shows that the document was read into a
// BlackoutWinPatternContent. The last three checks show that it claims no member and offers no
// handler for an arbitrary name.
TEST_F(WinningPatternPopUpTest, TheBlackoutPopUpHoldsItsDocumentsContent) {
    BlackoutWinPatternPopUp* popUp = BlackoutWinPatternPopUp::create(nullptr);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getPopUpPreferredSize(), Size(460, 287));
    EXPECT_EQ(popUp->getOpacity(), 150);
    auto* content = dynamic_cast<BlackoutWinPatternContent*>(
        popUp->getButtonLayer()->getChildByTag(BlackoutWinPatternPopUp::kContentTag));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getZOrder(), 2);
    EXPECT_EQ(content->getContainerPopUp(), popUp);
    EXPECT_GT(content->getChildrenCount(), 0u) << "its picture and text";
    EXPECT_FALSE(content->onAssignMember(content, "anything", content));
    EXPECT_EQ(content->onResolveControlSelector(content, "anything"), nullptr);
    EXPECT_EQ(content->onResolveMenuItemSelector(content, "anything"), nullptr);
}

// The assets without the bingo game's layout folder: every other folder is linked in.
class MissingDocumentsTest : public WinningPatternPopUpTest {
protected:
    // Builds a folder of links beside the real assets and makes it the root. The base SetUp runs
    // first, and the previous root is saved for TearDown.
    void SetUp() override {
        WinningPatternPopUpTest::SetUp();
        engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
        assets = files->getAssetsRoot();
        if (DIR* dir = opendir(assets.c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                // The two dot entries already exist in the target folder, so linking them would
                // fail. Only the top-level BingoGame is left out: Images is linked whole, so the
                // atlas under Images/BingoGame is still found.
                if (name == "." || name == ".." || name == "BingoGame") continue;
                ASSERT_EQ(symlink((assets + "/" + name).c_str(), (partial.path() + "/" + name).c_str()), 0) << name;
            }
            closedir(dir);
        }
        files->setAssetsRoot(partial.path());
    }
    // The file utilities are shared between tests, so the real root is put back before the base
    // class tears down and before the temporary folder goes with the fixture.
    void TearDown() override {
        engine::EngineFileUtils::getInstance()->setAssetsRoot(assets);
        WinningPatternPopUpTest::TearDown();
    }
    std::string assets;
    testsupport::TempDir partial;
};

// A missing document makes create() return null instead of a pop-up without content. The owner's
// log stays empty even after some time, so a failed creation does not call back to its owner.
TEST_F(MissingDocumentsTest, TheBlackoutAndFreeBoostPopUpsFailWithoutTheirDocuments) {
    roundpopups::Owner owner;
    EXPECT_EQ(BlackoutWinPatternPopUp::create(&owner), nullptr);
    EXPECT_EQ(FreeBoostPopUp::create(&owner, 3), nullptr);
    EXPECT_NE(WinningPatternPopUp::create(&owner), nullptr) << "it needs no document";
    advance(0.1);
    EXPECT_TRUE(owner.log.empty());
}

}  // namespace

// The room-unlock pop-up (its two forms, "Play Now!" reported after the removal with no closing
// sound, the close button) and the post-game video bonus (the video request, then the owner's
// button, and the content alone).
#include <string>
#include <vector>

#include "App/SceneUtils.h"
#include "BingoGame/PostGameVideoBonusPopUp.h"
#include "BingoGame/PostGameVideoBonusPopUpContent.h"
#include "BingoGame/RoomUnlockPopUp.h"
#include "Data/RoomsData.h"
#include "RoundPopUpTestSupport.h"
#include "UI/Scale9Button.h"
#include "engine/Array.h"
#include "engine/BitmapLabel.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/standin/Log.h"

namespace {

using engine::Point;
using roundpopups::Owner;
using roundpopups::tapButton;
using roundpopups::tapNode;
using uitest::advance;

class ResultPopUpTest : public roundpopups::RoundPopUpTest {};

// Every bitmap label of the pop-up's button layer, by its text.
std::vector<std::string> bitmapTexts(PopUpLayer* popUp) {
    std::vector<std::string> texts;
    engine::Array* children = popUp->getButtonLayer()->getChildren();
    for (unsigned i = 0; children && i < children->count(); ++i)
        if (auto* label = dynamic_cast<engine::BitmapLabel*>(children->objectAtIndex(i)))
            texts.push_back(label->getString());
    return texts;
}

TEST_F(ResultPopUpTest, RoomUnlockTheTwoFormsShowTheRoomsName) {
    struct Case {
        bool centred;
        bool dimmed;
        float x;
    };
    const int roomNum = 2;
    const std::string name = RoomsData::getRoomDisplayNameByRoomNum(roomNum);
    ASSERT_FALSE(name.empty()) << "the shipped room table names lobby position 2";
    // 240 is the middle of the 480-wide screen, while 480 * 0.38 puts the other form at 182.4. The
    // height is the same for both: 320 * 0.45 = 144.
    for (const Case& c : {Case{true, true, 240}, Case{false, false, 480 * 0.38f}}) {
        SCOPED_TRACE(c.centred);
        RoomUnlockPopUp* popUp = RoomUnlockPopUp::create(nullptr, roomNum, c.centred, c.dimmed);
        ASSERT_NE(popUp, nullptr);
        popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
        advance(0.7);
        // The second row expects 1 as well, so a reading has to start the count afresh; a running
        // total would give 2 there.
        EXPECT_EQ(effectsPlayed("Audio/Effects/unlockRoom"), 1);
        EXPECT_NEAR(uitest::onScreen(popUp->getContainer()).x, c.x, 0.5f);
        EXPECT_NEAR(uitest::onScreen(popUp->getContainer()).y, 320 * 0.45f, 0.5f);
        EXPECT_EQ(popUp->getOpacity(), c.dimmed ? 150 : 0);
        EXPECT_EQ(popUp->getPopUpPreferredSize(), engine::Size(350, 270));
        EXPECT_EQ(popUp->getButton()->getTitleForState(engine::ControlState::Normal), "Play Now!");
        EXPECT_EQ(popUp->getButton()->getPreferredSize(), engine::Size(176, 51));
        // The comparison is exact: the heading must come before the room's name in the layer's
        // children, and no further bitmap label may sit there.
        EXPECT_EQ(bitmapTexts(popUp), std::vector<std::string>({"New Room Unlocked!", name}));
        EXPECT_EQ(popUp->getRoomNum(), roomNum);
        popUp->removeFromParentAndCleanup(true);
    }
}

// Checks, as it hears the report, that the pop-up has left its parent and is still whole.
class Following : public PopUpDelegate {
public:
    void buttonPressed(PopUpLayer* p) override {
        // The parent is read at the moment of the report, which gives an entry such as "button
        // removed 3". The cast is unchecked, so this owner may only be given to a RoomUnlockPopUp,
        // and getRoomNum needs the object to be still alive.
        log.push_back(std::string("button ") + (p->getParent() ? "attached" : "removed") + " " +
                      std::to_string(static_cast<RoomUnlockPopUp*>(p)->getRoomNum()));
    }
    void closeButtonPressed(PopUpLayer* p) override { log.push_back("close " + std::to_string(p->getTag())); }
    std::vector<std::string> log;
};

TEST_F(ResultPopUpTest, PlayNowReportsAfterTheRemovalWithoutTheClosingSound) {
    Following owner;
    RoomUnlockPopUp* popUp = RoomUnlockPopUp::create(&owner, 3, false, false);
    ASSERT_NE(popUp, nullptr);
    // The tag lets the test look for the pop-up in the scene later without using the pointer,
    // which may dangle once the scene has dropped its reference.
    popUp->setTag(5);
    // The scene holds the only reference: the report must come while the pop-up is still alive.
    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    advance(0.7);
    // Read only to take the opening sound out of the count; its value is checked in the test
    // above.
    effectsPlayed("Audio/Effects/unlockRoom");
    tapNode(popUp->getButton());
    advance(0.1);
    EXPECT_TRUE(owner.log.empty()) << "told only at the end of the scale-out";
    // A second tap while the pop-up is still scaling out must add no entry: the log has to hold
    // exactly one, even after the further two seconds below.
    tapNode(popUp->getButton());
    advance(0.5);
    EXPECT_EQ(owner.log, std::vector<std::string>({"button removed 3"}));
    EXPECT_EQ(scene->getChildByTag(5), nullptr);
    EXPECT_EQ(effectsPlayed("Audio/Effects/closePopup"), 0);
    advance(2);
    EXPECT_EQ(owner.log.size(), 1u);
}

TEST_F(ResultPopUpTest, RoomUnlockCloseButtonReportsAClose) {
    Following owner;
    RoomUnlockPopUp* popUp = RoomUnlockPopUp::create(&owner, 1, true, true);
    ASSERT_NE(popUp, nullptr);
    popUp->setTag(104);
    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    advance(0.7);
    tapButton(popUp->getCloseButton());
    advance(1);
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 104"}));
    // "Play Now!" expects 0 of these, but the close button plays the closing sound once. It
    // reports through closeButtonPressed, so the entry carries the tag 104 and not the room number
    // 1.
    EXPECT_EQ(effectsPlayed("Audio/Effects/closePopup"), 1);
}

// Records the video request line the owner has seen by the time it is told.
class VideoOwner : public PopUpDelegate {
public:
    explicit VideoOwner(engine::LogCapture& capture) : capture_(capture) {}
    void buttonPressed(PopUpLayer* p) override {
        // The capture is searched during the call, so the suffix proves the order: had the request
        // been made after the owner was told, the entry would be just "button 8".
        log.push_back(std::string("button ") + std::to_string(p->getTag()) +
                      (capture_.contains("no rewarded video to show for PostBingoGame") ? " after the request" : ""));
    }
    void closeButtonPressed(PopUpLayer* p) override { log.push_back("close " + std::to_string(p->getTag())); }
    std::vector<std::string> log;

private:
    // Held by reference, so the capture must outlive the owner; the test declares it first, and
    // locals are destroyed in reverse order.
    engine::LogCapture& capture_;
};

engine::MenuItem* watchButton(PostGameVideoBonusPopUpContent* content) {
    // The button is reached by tags: the menu is the content's child 2 and the button is the
    // menu's child 1. A missing child or one of another type gives null, which the caller must
    // check.
    auto* menu = dynamic_cast<engine::Menu*>(content->getChildByTag(2));
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(1)) : nullptr;
}

TEST_F(ResultPopUpTest, WatchVideoRequestsTheVideoThenTellsTheOwnerAndStays) {
    engine::LogCapture capture;
    VideoOwner owner(capture);
    PostGameVideoBonusPopUp* popUp = PostGameVideoBonusPopUp::create(&owner);
    ASSERT_NE(popUp, nullptr);
    popUp->setTag(8);
    popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
    advance(0.7);
    EXPECT_EQ(popUp->getPopUpPreferredSize(), engine::Size(350, 270));
    EXPECT_EQ(popUp->getButton(), nullptr);
    EXPECT_NEAR(uitest::onScreen(popUp->getContainer()).x, 480 * 0.38f, 0.5f);
    PostGameVideoBonusPopUpContent* content = popUp->getContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getContainerPopUp(), popUp);
    EXPECT_EQ(content->getZOrder(), 2);
    engine::MenuItem* button = watchButton(content);
    ASSERT_NE(button, nullptr);
    tapNode(button);
    advance(1);
    EXPECT_EQ(owner.log, std::vector<std::string>({"button 8 after the request"}));
    EXPECT_EQ(popUp->getParent(), scene) << "the owner closes it";

    // Hiding and showing again must leave the close button working, so it is tapped only after
    // both calls. The earlier button entry is still in the log, hence back() for the newest.
    popUp->showCloseButton(false);
    EXPECT_FALSE(popUp->getCloseButton()->isVisible());
    popUp->showCloseButton(true);
    tapButton(popUp->getCloseButton());
    advance(1);
    EXPECT_EQ(owner.log.back(), "close 8");
}

TEST_F(ResultPopUpTest, TheVideoContentAloneStillRequestsTheVideo) {
    engine::LogCapture capture;
    engine::Node* node = SceneUtils::loadNodeFromCCB("BingoGame/PostGameVideoBonusPopUpContent.ccbi");
    auto* content = dynamic_cast<PostGameVideoBonusPopUpContent*>(node);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getContainerPopUp(), nullptr);
    // With no pop-up around it the content has no owner to reach, so the press must get past a
    // null container and a null sender and still make the request.
    content->watchVideo(nullptr);
    EXPECT_TRUE(capture.contains("no rewarded video to show for PostBingoGame"));
}

}  // namespace

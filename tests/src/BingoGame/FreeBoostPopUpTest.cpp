// The free-boost-round pop-up and its layout content: the document's buttons through the game's
// loader table, play, skip with its Leave dialog (the lobby at the room's position) and the
// dialog's close that keeps the pop-up.
#include <string>
#include <vector>

#include "App/SceneUtils.h"
#include "BingoGame/FreeBoostContent.h"
#include "BingoGame/FreeBoostPopUp.h"
#include "Data/RoomsData.h"
#include "Lobby/LobbyScene.h"
#include "RoundPopUpTestSupport.h"
#include "UI/DialogBox.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"

namespace {

using roundpopups::Owner;
using roundpopups::tapButton;
using roundpopups::tapNode;
using uitest::advance;

// Not 1 on purpose: a content that was given no room reports room 1, so reading 3 back proves the
// id was handed on. The skip test also needs a room that is not first in the lobby.
constexpr int kRoomID = 3;

class FreeBoostPopUpTest : public roundpopups::RoundPopUpTest {
protected:
    // The base set-up has to run first, because it supplies the scene that the room layer is added
    // to.
    void SetUp() override {
        RoundPopUpTest::SetUp();
        // The waiting room's layer: the running scene's first child, where the dialog goes.
        room = engine::Layer::create();
        scene->addChild(room);
    }
    // Shows the pop-up in the room and lets 0.7 s pass before a test taps anything. A failed
    // create is recorded here and returned as null, so callers still assert on the result before
    // using it. Tag 106 is how the pop-up is found among the room's children and how it appears in
    // the owner's log, as "close 106".
    FreeBoostPopUp* shown() {
        FreeBoostPopUp* popUp = FreeBoostPopUp::create(&owner, kRoomID);
        EXPECT_NE(popUp, nullptr);
        if (!popUp) return nullptr;
        popUp->setTag(106);
        popUp->show(room, PopUpLayer::kPopUpPriority30);
        advance(0.7);
        return popUp;
    }
    // Null when the room has no child with tag 100 or that child is not a dialog, so the same call
    // proves both that the dialog opened and that it went away.
    DialogBox* leaveDialog() const { return dynamic_cast<DialogBox*>(room->getChildByTag(100)); }

    // The pop-up is given this address and lives on after shown() returns, so the owner belongs to
    // the fixture and not to that method.
    Owner owner;
    // A plain pointer: the scene holds the layer once it is added as a child.
    engine::Layer* room = nullptr;
};

TEST_F(FreeBoostPopUpTest, TheDocumentGivesBothButtonsTitledOutlinedAndBound) {
    FreeBoostPopUp* popUp = FreeBoostPopUp::create(&owner, kRoomID);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getPopUpPreferredSize(), engine::Size(420, 287));
    EXPECT_EQ(popUp->getCloseButton()->getSize(), engine::Size(0, 0));
    EXPECT_EQ(popUp->getOpacity(), 150);
    FreeBoostContent* content = popUp->getContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getParent(), popUp->getButtonLayer());
    EXPECT_EQ(content->getContainerPopUp(), popUp);
    EXPECT_EQ(content->getRoomID(), kRoomID);

    struct Row {
        engine::ControlButton* button;
        const char* title;
        float stroke;
    };
    const Row rows[] = {{content->getPlayButton(), "PLAY NOW!", 3}, {content->getSkipButton(), "skip", 2}};
    // The title is compared in the normal and the highlighted state, so a button that loses its
    // text while pressed fails. The outline is proved by the stroke child of the title label, not
    // by how it looks.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        ASSERT_NE(row.button, nullptr);
        EXPECT_EQ(row.button->getTitleForState(engine::ControlState::Normal), row.title);
        EXPECT_EQ(row.button->getTitleForState(engine::ControlState::Highlighted), row.title);
        EXPECT_TRUE(row.button->getShiftLabelOnTouchDown());
        auto* label = dynamic_cast<engine::Label*>(row.button->getTitleLabel());
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->getChildByTag(LabelWithStroke::kStrokeTag), nullptr) << "outlined";
    }

    // Only its own two control selectors resolve.
    engine::Object other;
    // Both the target and the name must match: the right name on another object gives null, and so
    // does "doPlay" asked for as a menu item selector instead of a control selector.
    EXPECT_NE(content->onResolveControlSelector(content, "doPlay"), nullptr);
    EXPECT_NE(content->onResolveControlSelector(content, "doSkip"), nullptr);
    EXPECT_EQ(content->onResolveControlSelector(&other, "doPlay"), nullptr);
    EXPECT_EQ(content->onResolveControlSelector(content, "doLeaveRoom"), nullptr);
    EXPECT_EQ(content->onResolveMenuItemSelector(content, "doPlay"), nullptr);

    // A content made on its own knows no room yet.
    auto* loaded = dynamic_cast<FreeBoostContent*>(SceneUtils::loadNodeFromCCB("BingoGame/FreeBoostContent.ccbi"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getRoomID(), 1);
    loaded->doPlay(nullptr, 0);  // no pop-up: nothing
}

TEST_F(FreeBoostPopUpTest, PlayOnlyClosesThePopUp) {
    FreeBoostPopUp* popUp = shown();
    ASSERT_NE(popUp, nullptr);
    tapNode(popUp->getContent()->getPlayButton());
    advance(0.5);
    // Comparing the whole log, not just its last entry, also shows that play reports one close and
    // nothing else.
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 106"}));
    EXPECT_EQ(room->getChildByTag(106), nullptr);
    EXPECT_EQ(leaveDialog(), nullptr);
}

TEST_F(FreeBoostPopUpTest, SkipThenLeaveOpensTheLobbyAtTheRoomsPosition) {
    // The position is looked up and not written down, so the test follows the room data. With
    // position 1, a lobby that ignored the room and opened at its first entry would pass too.
    const int position = RoomsData::getRoomOrderByID(kRoomID);
    ASSERT_NE(position, 1) << "the test needs a room that is not first in the lobby";
    FreeBoostPopUp* popUp = shown();
    ASSERT_NE(popUp, nullptr);
    tapNode(popUp->getContent()->getSkipButton());
    DialogBox* dialog = leaveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), "You will lose your\nfree boost round if you\nleave now. You sure?");
    EXPECT_EQ(dialog->getButtonTitle(), "Leave");
    EXPECT_EQ(dialog->getZOrder(), 100);
    // The dialog gets the same 0.7 s as the pop-up before its button is tapped.
    advance(0.7);
    tapNode(dialog->getButton());
    advance(0.1);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, scene);
    LobbyScene* lobby = LobbyScene::sharedScene();
    ASSERT_NE(lobby, nullptr);
    // Checking the parent shows that the lobby is really on screen, not merely created and
    // registered as the shared scene.
    EXPECT_EQ(lobby->getParent(), running);
    EXPECT_TRUE(lobby->getReturnedFromRoom());
    EXPECT_EQ(lobby->getRoomNum(), position);
}

TEST_F(FreeBoostPopUpTest, SkipThenTheDialogsCloseKeepsThePopUp) {
    FreeBoostPopUp* popUp = shown();
    ASSERT_NE(popUp, nullptr);
    tapNode(popUp->getContent()->getSkipButton());
    DialogBox* dialog = leaveDialog();
    ASSERT_NE(dialog, nullptr);
    advance(0.7);
    tapButton(dialog->getCloseButton());
    advance(1);
    EXPECT_EQ(leaveDialog(), nullptr);
    // The pointers are compared, so a second pop-up made with the same tag would not pass for the
    // first.
    EXPECT_EQ(room->getChildByTag(106), popUp);
    EXPECT_TRUE(popUp->isVisible());
    // Closing the dialog must not reach the pop-up's owner. The single "close 106" expected at the
    // end relies on this log still being empty here.
    EXPECT_TRUE(owner.log.empty());
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene);

    // And the buttons still work: play closes it.
    tapNode(popUp->getContent()->getPlayButton());
    advance(0.5);
    EXPECT_EQ(owner.log, std::vector<std::string>({"close 106"}));
}

}  // namespace

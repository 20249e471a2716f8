// The goals board.
#include <string>
#include <vector>

#include "Data/RoomsData.h"
#include "Data/UserData.h"
#include "UI/Button.h"
#include "UI/DialogBox.h"
#include "UI/GoalsBoard.h"
#include "UI/Scale9Button.h"
#include "UiTestSupport.h"
#include "engine/BitmapLabel.h"
#include "engine/ControlButton.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace {

using engine::Point;
using engine::Size;
using engine::testing::advance;
using engine::testing::tap;
using uitest::onScreen;
using uitest::UiTest;

// Used both for the stored goal count and for the board, so that the board reads the count a test
// has just written.
constexpr int kRoom = 1;

// Room 1's goal frames, made from two small plain pictures so filled and empty icons differ.
class GoalsBoardTest : public UiTest {
protected:
    // Loads the two textures but registers no goal frames, which lets one test run without them.
    // The room name must not be empty because it is the prefix of both frame names.
    void SetUp() override {
        UiTest::SetUp();
        room = RoomsData::getRoomNameByRoomNum(kRoom);
        ASSERT_FALSE(room.empty());
        filled = frameOf("Images/Common/popUpRow.png");
        empty = frameOf("Images/Common/popUpBox.png");
    }
    // The cache hands back the same texture object for the same file. The icon check depends on
    // that when it compares pointers.
    engine::Texture* frameOf(const char* file) { return engine::TextureCache::getInstance()->addImage(file); }
    void addGoalFrames() {
        auto* frames = engine::SpriteFrameCache::getInstance();
        frames->addSpriteFrame(engine::SpriteFrame::createWithTexture(filled, engine::Rect(0, 0, 20, 20)),
                               room + "/goalIcon.png");
        frames->addSpriteFrame(engine::SpriteFrame::createWithTexture(empty, engine::Rect(0, 0, 20, 20)),
                               room + "/goalIconEmpty.png");
    }
    // The count is stored before the board is created, so the icons can be built from it. A null
    // board is passed on for the caller to judge.
    GoalsBoard* board(int finished, bool details) {
        UserData::getInstance()->setIntForKey("numGoalFinish", finished, kRoom);
        GoalsBoard* b = GoalsBoard::create(kRoom, details);
        if (b) {
            b->setPosition(Point(240, 250));
            scene->addChild(b);
            uitest::runFrames(1);
        }
        return b;
    }
    // The icons in child order: 'f' filled or 'e' empty, and their positions.
    static std::string icons(GoalsBoard* b, std::vector<Point>* at = nullptr) {
        std::string s;
        for (unsigned i = 0; i < b->getChildren()->count(); ++i) {
            // The title and the touch area are children too, but not sprites, so they are skipped.
            // Any sprite without the filled texture counts as 'e'.
            auto* sprite = dynamic_cast<engine::Sprite*>(b->getChildren()->objectAtIndex(i));
            if (!sprite) continue;
            s += sprite->getTexture() == engine::TextureCache::getInstance()->addImage("Images/Common/popUpRow.png")
                     ? 'f'
                     : 'e';
            if (at) at->push_back(sprite->getPosition());
        }
        return s;
    }
    // Looks only at direct children of the scene. The pointers are borrowed, so the list must be
    // fetched again once a dialog may have closed.
    std::vector<DialogBox*> dialogs() const {
        std::vector<DialogBox*> found;
        for (unsigned i = 0; i < scene->getChildren()->count(); ++i)
            if (auto* d = dynamic_cast<DialogBox*>(scene->getChildren()->objectAtIndex(i))) found.push_back(d);
        return found;
    }

    std::string room;
    engine::Texture* filled = nullptr;
    engine::Texture* empty = nullptr;
};

TEST_F(GoalsBoardTest, TitleTouchAreaAndSize) {
    addGoalFrames();
    GoalsBoard* b = board(0, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->boardSize(), Size(92, 130));
    engine::ControlButton* area = b->getTouchArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getPreferredSize(), Size(92, 130));
    // The anchor is the middle of the top edge, so the area extends downwards. With the board at y
    // = 250, a tap at y = 200 lands inside.
    EXPECT_EQ(area->getAnchorPoint(), Point(0.5f, 1));
    EXPECT_FALSE(area->getZoomOnTouchDown());
    EXPECT_TRUE(area->isEnabled());
    // The label checks run only if a label is found, so without this flag a board with no title
    // would pass.
    bool titled = false;
    for (unsigned i = 0; i < b->getChildren()->count(); ++i)
        if (auto* label = dynamic_cast<engine::BitmapLabel*>(b->getChildren()->objectAtIndex(i))) {
            EXPECT_EQ(label->getString(), "GOALS");
            EXPECT_EQ(label->getZOrder(), 2);
            EXPECT_EQ(label->getPosition(), Point());
            titled = true;
        }
    EXPECT_TRUE(titled);
}

// Six places are shown at least, filled from the front: 2 finished gives two filled and four
// empty. Six is not a limit, as 7 finished gives seven filled icons.
TEST_F(GoalsBoardTest, IconsFollowTheFinishedCount) {
    addGoalFrames();
    const struct {
        int finished;
        const char* shown;
    } cases[] = {{0, "eeeeee"}, {2, "ffeeee"}, {6, "ffffff"}, {7, "fffffff"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finished);
        GoalsBoard* b = board(c.finished, false);
        std::vector<Point> at;
        EXPECT_EQ(icons(b, &at), c.shown);
        for (size_t j = 0; j < at.size(); ++j) {
            // Even indexes go left and odd ones right, and the integer division j / 2 gives the
            // row. Index 5 is in row 2 at (19, -100), and the seventh icon, index 6, opens row 3
            // at (-18, -135).
            const float x = j % 2 == 0 ? -18 : 19;
            EXPECT_EQ(at[j], Point(x, -30 - 35.0f * static_cast<float>(j / 2))) << j;
        }
        scene->removeChild(b);
    }
}

// Three goals are finished, yet no icon may appear, and the missing frames must not stop the board
// from being created.
TEST_F(GoalsBoardTest, WithoutGoalFramesOnlyTheTitleShows) {
    GoalsBoard* b = board(3, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(icons(b), "");
}

// The touch area is still created but is disabled, so the tap gives neither a dialog nor a press
// sound.
TEST_F(GoalsBoardTest, WithDetailsOffTheBoardTakesNoTouch) {
    GoalsBoard* b = board(0, false);
    EXPECT_FALSE(b->getTouchArea()->isEnabled());
    tap(Point(240, 200));
    advance(0.5);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 0);
}

TEST_F(GoalsBoardTest, ATouchOpensComingSoonWhichOkCloses) {
    board(0, true);
    tap(Point(240, 200));  // below the origin: the area hangs down
    EXPECT_EQ(effectsPlayed("Audio/Effects/buttonPress"), 1);
    advance(0.7);
    ASSERT_EQ(dialogs().size(), 1u);
    DialogBox* dialog = dialogs()[0];
    EXPECT_EQ(dialog->getMessage(), "Coming soon!");
    EXPECT_EQ(dialog->getButtonTitle(), "ok");
    EXPECT_EQ(dialog->getCloseButton()->getSize(), Size(0, 0));  // no close button to press
    EXPECT_EQ(dialog->getZOrder(), 100);
    tap(onScreen(dialog->getButton()));
    advance(1);
    EXPECT_TRUE(dialogs().empty());
    // A second tap shows that closing the dialog leaves the board ready to open another, and that
    // exactly one is open again.
    tap(Point(240, 200));
    advance(0.7);
    EXPECT_EQ(dialogs().size(), 1u);
}

// The scene holds the dialog separately, so it outlives the board. The board's removal has to
// clear the dialog's delegate, or a later button press would call an object that is gone.
TEST_F(GoalsBoardTest, ABoardRemovedUnderItsDialogLeavesTheDialogSafe) {
    GoalsBoard* b = board(0, true);
    tap(Point(240, 200));
    advance(0.7);
    ASSERT_EQ(dialogs().size(), 1u);
    DialogBox* dialog = dialogs()[0];
    scene->removeChild(b);
    uitest::runFrames(2);
    EXPECT_EQ(dialog->getDelegate(), nullptr);
}

}  // namespace

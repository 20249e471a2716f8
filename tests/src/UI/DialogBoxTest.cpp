// The message dialog with one and two buttons, and the application-update prompt.
#include <string>
#include <vector>

#include "HiddenFrame.h"
#include "UI/Button.h"
#include "UI/DialogBox.h"
#include "UI/Scale9Button.h"
#include "UiTestSupport.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"

namespace {

using engine::Point;
using engine::Size;
using engine::testing::tap;
using uitest::advance;
using uitest::onScreen;
using uitest::UiTest;

// Writes the three callbacks into one log, so a test can check their order as well as their
// number. The tag is read when the callback arrives, which means a test must set it before the
// first tap.
class TagDelegate : public PopUpDelegate {
public:
    void closeButtonPressed(PopUpLayer* p) override { log.push_back("close " + std::to_string(p->getTag())); }
    void buttonPressed(PopUpLayer* p) override { log.push_back("button " + std::to_string(p->getTag())); }
    void button2Pressed(PopUpLayer* p) override { log.push_back("button2 " + std::to_string(p->getTag())); }
    std::vector<std::string> log;
};

// A label whose measured size is exactly `size`.
engine::Label* labelOfSize(const Size& size) {
    engine::Label* label = engine::Label::create("Message", "fonts/grobold.ttf", 24);
    // Overrides the measured size, so the expected layout numbers do not depend on font metrics.
    // The text stays "Message" and can still be read back from the dialog.
    label->setContentSize(size);
    return label;
}

class DialogTest : public UiTest {};

// Pins the layout in plain numbers. The label's height of 60 plus 120 gives the box height of 180,
// and the button is its title's width plus 50, so 18.7 becomes 68.7. Positions are relative to the
// middle of the box.
TEST_F(DialogTest, TheOneButtonDialogFitsTheText) {
    engine::Label* label = labelOfSize(Size(200, 60));
    DialogBox* dialog = DialogBox::create(label, "OK", nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FLOAT_EQ(DialogBox::titleWidth("OK"), 18.7f);  // the engine's text metrics at 17 points
    EXPECT_EQ(dialog->getPopUpPreferredSize(), Size(300, 180));
    EXPECT_EQ(dialog->getContainer()->getPosition(), Point(240, 160));
    EXPECT_EQ(label->getPosition(), Point(0, 15));
    ASSERT_NE(dialog->getButton(), nullptr);
    EXPECT_EQ(dialog->getButton()->getPreferredSize(), Size(18.7f + 50, 45));
    // The button hangs on the lower edge: 37.5 - 180 / 2 = -52.5. A taller box pushes it further
    // down by half the growth.
    EXPECT_EQ(dialog->getButton()->getPosition(), Point(0, -52.5f));
    EXPECT_EQ(dialog->getButton2(), nullptr);
    EXPECT_EQ(dialog->getOpacity(), 150);
    // The last create argument, 0, leaves a close button that exists but has no size, so the
    // getter can be used without a null check here.
    EXPECT_EQ(dialog->getCloseButton()->getSize(), Size(0, 0));
    EXPECT_EQ(dialog->getMessage(), "Message");
    EXPECT_EQ(dialog->getButtonTitle(), "OK");
    EXPECT_EQ(dialog->getButton2Title(), "");
}

// Here the engine measures the text, so no fixed height is expected. Taking 120 off the box height
// gives back the height of the text, which must be larger for two lines than for one.
TEST_F(DialogTest, AMessageOfTwoLinesGrowsTheBoxByTheLines) {
    DialogBox* one = DialogBox::create("One line", "OK", nullptr, 1);
    DialogBox* two = DialogBox::create("One line\nand another", "OK", nullptr, 1);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getMessage(), "One line\nand another");
    const float lines = two->getPopUpPreferredSize().height - 120;
    EXPECT_GT(lines, one->getPopUpPreferredSize().height - 120);
    // The same rule as in the one-button test. With 60 of text it would give 37.5 - 180 / 2 =
    // -52.5.
    EXPECT_FLOAT_EQ(two->getButton()->getPositionY(), 37.5f - (lines + 120) / 2);
}

TEST_F(DialogTest, TheTwoButtonDialogSetsItsButtonsSideBySide) {
    struct Row {
        bool pinkSecond;
        bool pink;
    };
    // The first value is what the factory is given and the second is the colour expected. The
    // first button is yellow in both rows; only the second changes, from pink to grey.
    for (const Row row : {Row{true, true}, Row{false, false}}) {
        DialogBox* dialog =
            DialogBox::createWith2Button(labelOfSize(Size(200, 60)), "Yes", "Not now", nullptr, 0.9f, row.pinkSecond);
        ASSERT_NE(dialog, nullptr);
        const float w1 = DialogBox::titleWidth("Yes"), w2 = DialogBox::titleWidth("Not now");
        Scale9Button* first = dialog->getButton();
        Scale9Button* second = dialog->getButton2();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(dynamic_cast<YellowButton*>(first), nullptr);
        EXPECT_EQ(dynamic_cast<PinkButton*>(second) != nullptr, row.pink);
        EXPECT_EQ(dynamic_cast<GreyButton*>(second) != nullptr, !row.pink);
        EXPECT_EQ(first->getPreferredSize(), Size(w1 + 50, 45));
        EXPECT_EQ(second->getPreferredSize(), Size(w2 + 50, 45));
        // The pair with its gap is w1 + w2 + 125 wide and is centred on 0, so each button's offset
        // depends on the width of the other one. With w1 = 20 and w2 = 60 the buttons are 70 and
        // 110 wide and sit at -67.5 and 47.5. The first ends at -32.5 and the second starts at
        // -7.5, which leaves 25.
        EXPECT_EQ(first->getPosition(), Point(-(w2 + 75) / 2, -52.5f));
        EXPECT_EQ(second->getPosition(), Point((w1 + 75) / 2, -52.5f));
        // 25 points between them, the pair centred on the box.
        const float gap = (second->getPositionX() - (w2 + 50) / 2) - (first->getPositionX() + (w1 + 50) / 2);
        EXPECT_FLOAT_EQ(gap, 25);
        // Adds the outer left and right edges, which cancel out only if the pair is centred. In
        // the example above they are -102.5 and 102.5.
        EXPECT_FLOAT_EQ(first->getPositionX() - (w1 + 50) / 2 + second->getPositionX() + (w2 + 50) / 2, 0);
        EXPECT_EQ(dialog->getButtonTitle(), "Yes");
        EXPECT_EQ(dialog->getButton2Title(), "Not now");
    }
}

// With a delegate set, the two buttons only report, and taking the dialog away is left to others.
// The close button is different: it reports and the dialog also leaves the scene by itself.
TEST_F(DialogTest, TheButtonsReportWithTheTagAndTheDialogStays) {
    TagDelegate delegate;
    DialogBox* dialog = DialogBox::createWith2Button("Leave the room?", "Leave", "Stay", &delegate, 1, true);
    ASSERT_NE(dialog, nullptr);
    engine::RefPtr<DialogBox> keep(dialog);  // looked at after it has closed
    dialog->setTag(42);
    dialog->show(scene, PopUpLayer::kPopUpPriorityNormal);
    advance(0.7);
    tap(onScreen(dialog->getButton()));
    tap(onScreen(dialog->getButton2()));
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"button 42", "button2 42"}));
    EXPECT_EQ(dialog->getParent(), scene);
    // The parent is checked only after more time has passed. The log is compared in full again, so
    // a repeated button report would fail too.
    tap(onScreen(dialog->getCloseButton()->getMenuItem()));
    advance(0.5);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"button 42", "button2 42", "close 42"}));
    EXPECT_EQ(dialog->getParent(), nullptr);
}

// The second button is tapped first, because the first one removes the dialog and would leave
// nothing to tap.
TEST_F(DialogTest, WithoutADelegateTheFirstButtonRemovesAndTheSecondDoesNothing) {
    DialogBox* dialog = DialogBox::createWith2Button("Sure?", "Yes", "No", nullptr, 0, false);
    ASSERT_NE(dialog, nullptr);
    dialog->show(scene, 100);
    advance(0.7);
    tap(onScreen(dialog->getButton2()));
    EXPECT_EQ(dialog->getParent(), scene);
    // The scene's reference goes away with the removal, so this one keeps the dialog alive for the
    // parent check. It has to be taken before the tap.
    engine::RefPtr<DialogBox> keep(dialog);
    tap(onScreen(dialog->getButton()));
    EXPECT_EQ(dialog->getParent(), nullptr);
}

// The casts choose between the text and the label overload; a bare nullptr would fit both and not
// compile. Each required argument is left out in turn while the others stay valid.
TEST_F(DialogTest, NullLabelTextOrTitleMakesNoDialog) {
    EXPECT_EQ(DialogBox::create(static_cast<const char*>(nullptr), "OK", nullptr, 0), nullptr);
    EXPECT_EQ(DialogBox::create(static_cast<engine::Label*>(nullptr), "OK", nullptr, 0), nullptr);
    EXPECT_EQ(DialogBox::create("Text", nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(DialogBox::createWith2Button("Text", nullptr, "No", nullptr, 0, true), nullptr);
    EXPECT_EQ(DialogBox::createWith2Button("Text", "Yes", nullptr, nullptr, 0, true), nullptr);
    EXPECT_EQ(DialogBox::createWith2Button(static_cast<engine::Label*>(nullptr), "Yes", "No", nullptr, 0, true),
              nullptr);
    EXPECT_EQ(UpdatePopUp::create("Text", nullptr, nullptr, 0), nullptr);
}

TEST_F(DialogTest, TheUpdatePromptIsDressedWithItsThreePictures) {
    UpdatePopUp* prompt = UpdatePopUp::create("A new version is available", "Update", nullptr, 0);
    ASSERT_NE(prompt, nullptr);
    // The box size depends on the measured text, so the picture positions below are worked out
    // from it and not written as fixed numbers.
    const Size box = prompt->getPopUpPreferredSize();
    engine::Layer* layer = prompt->getButtonLayer();
    auto* hostess = dynamic_cast<engine::Sprite*>(layer->getChildByTag(UpdatePopUp::kHostessTag));
    auto* stars = dynamic_cast<engine::Sprite*>(layer->getChildByTag(UpdatePopUp::kStarsTag));
    auto* toss = dynamic_cast<engine::Sprite*>(layer->getChildByTag(UpdatePopUp::kPaperTossTag));
    ASSERT_NE(hostess, nullptr);
    ASSERT_NE(stars, nullptr);
    ASSERT_NE(toss, nullptr);
    EXPECT_TRUE(hostess->isFlipX());
    EXPECT_EQ(hostess->getPosition(), Point(-box.width / 2, 0));
    // The stars start where the hostess ends. For pictures centred on their positions, a box 300
    // wide, a hostess of 100 and stars of 60 put the hostess at -150, reaching to -100, and the
    // stars at -150 + 50 + 30 = -70, starting at -100. Their height is the top edge of the box.
    EXPECT_EQ(stars->getPosition(),
              Point(-box.width / 2 + hostess->getContentSize().width / 2 + stars->getContentSize().width / 2,
                    box.height / 2));
    EXPECT_FLOAT_EQ(toss->getRotation(), -60);
    EXPECT_EQ(toss->getZOrder(), -1);
    // Measured from the lower right corner: 80 in from the right edge and 25 up from the bottom. A
    // 300 x 180 box gives (70, -65).
    EXPECT_EQ(toss->getPosition(), Point(box.width / 2 - 80, 25 - box.height / 2));
    EXPECT_EQ(prompt->getMessage(), "A new version is available");
    EXPECT_EQ(prompt->getButtonTitle(), "Update");
}

TEST_F(DialogTest, AMissingDecorationIsLeftOut) {
    uitest::HiddenFrame hostess("hostess2.png"), toss("pop.png");
    // Without this check a renamed picture would let the test pass, since nothing would have been
    // hidden in the first place.
    ASSERT_TRUE(hostess.valid() && toss.valid());
    UpdatePopUp* prompt = UpdatePopUp::create("New version", "Update", nullptr, 0);
    ASSERT_NE(prompt, nullptr);
    engine::Layer* layer = prompt->getButtonLayer();
    EXPECT_EQ(layer->getChildByTag(UpdatePopUp::kHostessTag), nullptr);
    EXPECT_EQ(layer->getChildByTag(UpdatePopUp::kPaperTossTag), nullptr);
    ASSERT_NE(layer->getChildByTag(UpdatePopUp::kStarsTag), nullptr);
    // Only the height is compared, because the horizontal place in the full prompt includes the
    // width of the hostess, who is absent here.
    EXPECT_FLOAT_EQ(layer->getChildByTag(UpdatePopUp::kStarsTag)->getPositionY(),
                    prompt->getPopUpPreferredSize().height / 2);
}

}  // namespace

// The auto-daub pop-up: the count kept within 1 to cards - 1, the limit note, the texts rewritten
// on both button states, and the answers that reach the owner without closing the pop-up.
#include <string>
#include <vector>

#include "BingoGame/AutoDaubPopUp.h"
#include "RoundPopUpTestSupport.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "engine/Label.h"

namespace {

using engine::Point;
using roundpopups::tapButton;
using roundpopups::tapNode;
using uitest::advance;

// The owner: records the answers and what it read from the pop-up.
class Buyer : public engine::Object {
public:
    void play(engine::Node* node) { record("play", node); }
    void autoDaub(engine::Node* node) { record("autodaub", node); }
    void record(const char* what, engine::Node* node) {
        // The sender must be the pop-up itself, since the owner reads the counts from it. Another
        // node, or null, is logged with a question mark and makes the comparison of the log fail.
        auto* popUp = dynamic_cast<AutoDaubPopUp*>(node);
        // With 2 of 4 cards chosen, the play answer is logged as "play 2/4".
        log.push_back(std::string(what) + (popUp ? " " + std::to_string(popUp->getNumAutoDaubCards()) + "/" +
                                                       std::to_string(popUp->getNumCards())
                                                 : " ?"));
    }
    std::vector<std::string> log;
};

class AutoDaubPopUpTest : public roundpopups::RoundPopUpTest {
protected:
    AutoDaubPopUp* shown(int cards, int cost) {
        AutoDaubPopUp* popUp =
            AutoDaubPopUp::create(buyer, engine::handler(&Buyer::play), engine::handler(&Buyer::autoDaub), cards, cost);
        // A plain expectation plus an early return, because gtest's fatal assertions only compile
        // in functions that return void. Callers have to check for null themselves.
        EXPECT_NE(popUp, nullptr);
        if (!popUp) return nullptr;
        popUp->show(scene, PopUpLayer::kPopUpPriorityNormal);
        // Lets the opening animation finish, so that taps and positions are tested on a pop-up at
        // rest.
        advance(0.7);
        return popUp;
    }
    // Plus and minus are told apart by their x position alone, 90 and -90. Moving them in the
    // layout makes this return null.
    static Button* plusOrMinus(AutoDaubPopUp* popUp, float x) {
        for (engine::Object* child : *popUp->getButtonLayer()->getChildren())
            if (auto* button = dynamic_cast<Button*>(child))
                if (button->getPositionX() == x) return button;
        return nullptr;
    }
    static std::string count(AutoDaubPopUp* popUp) {
        auto* label = dynamic_cast<LabelWithStroke*>(popUp->getButtonLayer()->getChildByTag(AutoDaubPopUp::kCountTag));
        // A missing label gives a text that no expected count equals, so the test fails on the
        // comparison instead of crashing.
        return label ? label->getString() : "?";
    }
    static PinkButton* autoDaubButton(AutoDaubPopUp* popUp) {
        return dynamic_cast<PinkButton*>(popUp->getButtonLayer()->getChildByTag(AutoDaubPopUp::kAutoDaubButtonTag));
    }
    static int noteOpacity(AutoDaubPopUp* popUp) {
        auto* note = dynamic_cast<engine::Label*>(popUp->getButtonLayer()->getChildByTag(AutoDaubPopUp::kLimitNoteTag));
        // -1 lies outside the opacity range of 0 to 255, so a missing note cannot pass for a
        // hidden one.
        return note ? note->getOpacity() : -1;
    }

    // gtest makes a new fixture for each test, so every test starts with an empty log.
    engine::RefPtr<Buyer> buyer = engine::RefPtr<Buyer>::adopt(new Buyer());
};

TEST_F(AutoDaubPopUpTest, TheNodesAndNoWayOutButTheTwoButtons) {
    AutoDaubPopUp* popUp = shown(3, 2);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getOpacity(), 0) << "no dimmed backdrop";
    // The button object still exists and may be asked for; its zero size is what leaves nothing to
    // tap.
    EXPECT_EQ(popUp->getCloseButton()->getSize(), engine::Size(0, 0)) << "no usable close button";
    EXPECT_EQ(popUp->getPopUpPreferredSize(), engine::Size(360, 180));
    // The middle of a 480 by 320 window.
    EXPECT_EQ(popUp->getContainer()->getPosition(), Point(240, 160));

    PinkButton* autoDaub = autoDaubButton(popUp);
    ASSERT_NE(autoDaub, nullptr);
    EXPECT_EQ(autoDaub->getPosition(), Point(63, -50));
    EXPECT_EQ(autoDaub->getPreferredSize(), engine::Size(180, 44));
    auto* count = dynamic_cast<LabelWithStroke*>(popUp->getButtonLayer()->getChildByTag(AutoDaubPopUp::kCountTag));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getPosition(), Point(0, 10));
    EXPECT_EQ(count->getColor(), engine::Color3B::BLACK);
    EXPECT_FLOAT_EQ(count->getStrokeSize(), 2);
    EXPECT_NE(count->getStroke(), nullptr);
    auto* note = dynamic_cast<engine::Label*>(popUp->getButtonLayer()->getChildByTag(AutoDaubPopUp::kLimitNoteTag));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getString(), "max. auto card reached");
    EXPECT_EQ(note->getColor(), engine::Color3B(224, 33, 114));
    EXPECT_EQ(note->getPosition(), Point(0, -15));
    // The lookup goes by x, so finding each button also proves that it stands in its place.
    ASSERT_NE(plusOrMinus(popUp, 90), nullptr);
    ASSERT_NE(plusOrMinus(popUp, -90), nullptr);
}

// Each case replays a list of presses on one pop-up and compares the count, the title and the note
// after each press, so an error carried from one step to the next shows up too.
TEST_F(AutoDaubPopUpTest, PlusAndMinusKeepTheCountInRangeAndRewriteTheTexts) {
    struct Step {
        char press;  // '+', '-' or 0 for the start
        int autoDaubCards;
        int noteOpacity;
    };
    struct Case {
        int cards, cost;
        std::vector<Step> steps;
    };
    // In the first case 3 cards allow at most 2, which is also the start. The first plus leaves
    // the count at 2 and brings the note up; two minuses give 1 and 1 again. The next plus returns
    // to 2 with the note still hidden: it takes one more press at the limit to show it.
    const Case cases[] = {
        // The limit note shows at the limit, fades on the way down, stays hidden below it.
        {3, 2, {{0, 2, 0}, {'+', 2, 255}, {'-', 1, 0}, {'-', 1, 0}, {'+', 2, 0}, {'+', 2, 255}, {'+', 2, 255}}},
        {5,
         2,
         {{0, 4, 0}, {'-', 3, 0}, {'+', 4, 0}, {'+', 4, 255}, {'-', 3, 0}, {'-', 2, 0}, {'-', 1, 0}, {'-', 1, 0}}},
        {8,
         3,
         {{0, 7, 0},
          {'-', 6, 0},
          {'-', 5, 0},
          {'-', 4, 0},
          {'-', 3, 0},
          {'-', 2, 0},
          {'-', 1, 0},
          {'-', 1, 0},
          {'+', 2, 0},
          {'+', 3, 0}}},
    };
    for (const Case& c : cases) {
        AutoDaubPopUp* popUp = shown(c.cards, c.cost);
        ASSERT_NE(popUp, nullptr);
        int i = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::to_string(c.cards) + " cards, step " + std::to_string(i++));
            // The starting step has press 0 and matches neither branch, so it checks the pop-up as
            // it opened.
            if (step.press == '+') tapButton(plusOrMinus(popUp, 90));
            if (step.press == '-') tapButton(plusOrMinus(popUp, -90));
            // Long enough for the note's fade to end; read earlier, the opacity could lie between
            // 0 and 255.
            advance(0.15);
            EXPECT_EQ(popUp->getNumAutoDaubCards(), step.autoDaubCards);
            EXPECT_EQ(count(popUp), std::to_string(step.autoDaubCards) + " of " + std::to_string(c.cards) + " Cards");
            // The price covers the auto-daub cards only: 8 cards at 3 each start with 7 of them,
            // so the title reads 21.
            const std::string title = "Auto Daub for " + std::to_string(c.cost * step.autoDaubCards);
            PinkButton* button = autoDaubButton(popUp);
            // Each state stores its own title. If only the normal one were rewritten, the old
            // price would come back while the button is held down.
            EXPECT_EQ(button->getTitleForState(engine::ControlState::Normal), title);
            EXPECT_EQ(button->getTitleForState(engine::ControlState::Highlighted), title);
            auto* titleLabel = dynamic_cast<LabelWithStroke*>(button->getTitleLabel());
            ASSERT_NE(titleLabel, nullptr);
            EXPECT_EQ(titleLabel->getString(), title);
            EXPECT_NE(titleLabel->getStroke(), nullptr);
            EXPECT_EQ(noteOpacity(popUp), step.noteOpacity);
        }
        // Takes the pop-up away before the next case puts its own on the same scene.
        popUp->removeFromParentAndCleanup(true);
    }
}

TEST_F(AutoDaubPopUpTest, TheAnswersReachTheOwnerWithThePopUpAndNeverCloseIt) {
    engine::RefPtr<AutoDaubPopUp> popUp = shown(4, 5);
    ASSERT_NE(popUp, nullptr);
    // Moves the count from its start of 3 down to 2, so the log shows that the owner reads the
    // current value and not the initial one.
    tapButton(plusOrMinus(popUp, -90));
    tapNode(autoDaubButton(popUp));
    // The play button is found by its class. A second grey button that also answered would add an
    // entry and break the log comparison.
    for (engine::Object* child : *popUp->getButtonLayer()->getChildren())
        if (auto* grey = dynamic_cast<GreyButton*>(child)) tapNode(grey);
    // Gives a closing animation time to finish, if one had been started, before the parent is
    // checked.
    advance(1);
    EXPECT_EQ(buyer->log, std::vector<std::string>({"autodaub 2/4", "play 2/4"}));
    EXPECT_EQ(popUp->getParent(), scene) << "still open";
    EXPECT_EQ(popUp->getCostPerCard(), 5);

    // Without a target or a selector an answer does nothing.
    AutoDaubPopUp* alone = AutoDaubPopUp::create(nullptr, nullptr, nullptr, 3, 1);
    ASSERT_NE(alone, nullptr);
    // The handlers are called directly on a pop-up that was not shown, with a null sender, so they
    // may rely on neither.
    alone->autoDaubButtonPressed(nullptr, 0);
    alone->playButtonPressed(nullptr, 0);
    // Here the target is set and only the play selector is missing: each of the two has to be
    // checked separately.
    AutoDaubPopUp* noPlay = AutoDaubPopUp::create(buyer, nullptr, engine::handler(&Buyer::autoDaub), 3, 1);
    noPlay->playButtonPressed(nullptr, 0);
    EXPECT_EQ(buyer->log.size(), 2u);
}

}  // namespace

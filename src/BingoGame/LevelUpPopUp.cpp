/*
 * Builds the level-up pop-up and, on request, sends its rewards into the result screen's bars.
 * Initialisation draws the level, then looks for a boost unlocked at it, and the answer decides
 * where the coin and diamond rewards stand. Each reward is made twice at one spot, so that one
 * stays in place while its copy flies. The bars are looked up through the shared result screen
 * when a flight is set up and again when its amount is added, so no bar pointer is kept between
 * the two.
 */
#include "BingoGame/LevelUpPopUp.h"

#include <cstdint>
#include <cstdio>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/MagicBoost.h"
#include "BingoGame/StatsColumn.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/User.h"
#include "UI/ActionNumber.h"
#include "UI/AnimationHelper.h"
#include "UI/LabelWithStroke.h"
#include "UI/StatsBar.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Dictionary.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Values.h"

using engine::Point;
using engine::Size;

namespace {

// The sign is fixed text, so 0 reads "+0". The longest int needs 13 bytes with the plus and the
// terminator, well within the buffer.
engine::BitmapLabel* plusLabel(int amount) {
    char text[24];
    std::snprintf(text, sizeof text, "+%d", amount);
    return engine::BitmapLabel::create(text, assets::kGrobold21PinkFont);
}

// The bars of the result screen, when there is one with its column.
StatsColumn* resultColumn() {
    // Null when there is no result screen or it has no column; callers check before asking for a
    // bar.
    GameResultScene* result = GameResultScene::sharedScene();
    return result ? result->getStatsColumn() : nullptr;
}

}  // namespace

LevelUpPopUp::LevelUpPopUp() : hudSheet_(assets::kHudSheet) {}

// The children are removed in the body, while hudSheet_ still exists: members are destroyed only
// after it has run.
LevelUpPopUp::~LevelUpPopUp() { removeAllChildrenWithCleanup(true); }

LevelUpPopUp* LevelUpPopUp::create(PopUpDelegate* delegate, int level, bool animateToStats, bool centred, bool dimmed) {
    return created(new LevelUpPopUp(), [&](LevelUpPopUp* popUp) {
        return popUp->initWithInfo(delegate, level, animateToStats, centred, dimmed);
    });
}

bool LevelUpPopUp::initWithInfo(PopUpDelegate* delegate, int level, bool animateToStats, bool centred, bool dimmed) {
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(centred ? 50 : 38, 25, 340, 100), nullptr, nullptr, 1, nullptr,
                                  Size(0, 0), dimmed, 25, true))
        return false;
    // Both fields must be set before the show methods, which read them instead of taking
    // parameters.
    level_ = level;
    animateToStats_ = animateToStats;
    showLevel();
    // The boost is handled first, as the argument, because its result sets the horizontal places
    // of the rewards.
    showRewards(showUnlockBoost());
    return true;
}

// Each picture or label is added only if it could be made, so a missing asset leaves a gap and
// does not fail the pop-up. Offsets are multiplied by the resolution scale: at 2, the title's
// (-50, 145) becomes (-100, 290). The party picture and the hostess go into the container at
// negative depths, the rest into the button layer.
void LevelUpPopUp::showLevel() {
    const float s = PositionUtils::getResolutionScale();
    GameManager::getInstance()->playEffect("Audio/Effects/levelUp", false);
    engine::Layer* layer = getButtonLayer();
    if (engine::BitmapLabel* title = engine::BitmapLabel::create("LEVEL", assets::kGrobold57YellowBrownOutlineFont)) {
        title->setPosition(Point(-50 * s, 145 * s));
        title->setScale(0.7f);
        title->setRotation(-2);
        layer->addChild(title, 4);
    }
    char number[24];
    std::snprintf(number, sizeof number, "%d", level_);
    if (LabelWithStroke* label =
            LabelWithStroke::create(engine::Color3B::WHITE, Point(-45 * s, 83 * s), 3 * s, engine::Color3B(57, 16, 23),
                                    number, assets::kGroboldFont, 50 * s))
        layer->addChild(label, 3);
    if (engine::Node* wheel = AnimationHelper::createSpinLightWheel(9, engine::Color3B(255, 251, 228), 1.3f, 0, 1,
                                                                    Point(-45 * s, 95 * s), nullptr, nullptr, 0))
        layer->addChild(wheel, 2);
    if (engine::Sprite* decor = engine::Sprite::create(assets::kPartyDecorPicture)) {
        decor->setPosition(Point(0, 95 * s));
        decor->setScale(1.42f);
        getContainer()->addChild(decor, -2);
    }
    if (engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName("bigXP.png")) {
        badge->setPosition(Point(-45 * s, 95 * s));
        badge->setRotation(-10);
        badge->setScale(1.33f);
        layer->addChild(badge, 2);
    }
    if (engine::Sprite* hostess = engine::Sprite::createWithSpriteFrameName("hostess2.png")) {
        hostess->setPosition(Point(70 * s, 85 * s));
        hostess->setScale(0.9f);
        getContainer()->addChild(hostess, -1);
    }
}

bool LevelUpPopUp::showUnlockBoost() {
    const float s = PositionUtils::getResolutionScale();
    int count = 0;
    const MagicBoostConfigEntry* config = MagicBoost::getConfig(count);
    const MagicBoostConfigEntry* unlocked = nullptr;
    // The search stops at the first boost whose unlock level equals this one, so if two share a
    // level the earlier table entry is shown.
    for (int i = 0; i < count && !unlocked; ++i)
        if (GameConfigs::getInstance()->getBoostUnlockLevel(static_cast<_MagicBoostID>(config[i].boostID)) == level_)
            unlocked = &config[i];
    if (!unlocked || !unlocked->create) return false;
    MagicBoost* shown = unlocked->create();
    MagicBoost* copy = unlocked->create();
    if (!shown || !copy) return false;
    // Set only after both boosts exist, so the getter keeps -1 whenever this method returns false.
    unlockedBoost_ = unlocked->boostID;

    engine::Layer* layer = getButtonLayer();
    for (MagicBoost* boost : {shown, copy}) {
        boost->setPosition(Point(-115 * s, 0));
        layer->addChild(boost, 2);
    }
    if (!User::getCurrentUser()->getIsBoostUnlock()) {
        if (engine::BitmapLabel* label = engine::BitmapLabel::create("Unlocked!", assets::kGrobold21PinkFont)) {
            label->setPosition(Point(-107 * s, -35 * s));
            layer->addChild(label, 3);
        }
    }
    // Stays 0 when the level has no data, no boost rewards, no entry for this boost or an entry
    // that is not an Integer. The key is the boost's id as decimal text, so id 7 looks up "7".
    int number = 0;
    if (LevelData* data = LevelsData::getLevelData(level_)) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", unlockedBoost_);
        engine::Dictionary* rewards = data->getBoostReward();
        if (auto* granted = dynamic_cast<engine::Integer*>(rewards ? rewards->objectForKey(key) : nullptr))
            number = granted->getValue();
    }
    if (engine::BitmapLabel* label = plusLabel(number)) {
        label->setPosition(Point(-82 * s, -10 * s));
        layer->addChild(label, 3);
    }
    // The boost's flight has the shortest delay, 0.5 s; coins follow at 0.75 s and diamonds at 1
    // s, so the flights start one after another.
    if (animateToStats_) {
        StatsColumn* column = resultColumn();
        flyToBar(copy, number, 0.5f, column ? column->getMagicBoostBar() : nullptr, &LevelUpPopUp::addToMagicBoostBar);
    }
    return true;
}

void LevelUpPopUp::showRewards(bool withBoost) {
    LevelData* data = LevelsData::getLevelData(level_);
    // Without animation the column stays null and so do both bars. A level without data shows "+0"
    // for both rewards.
    StatsColumn* column = animateToStats_ ? resultColumn() : nullptr;
    // Coins and diamonds stay 100 apart either way: at 0 and 100 to leave room for the boost on
    // the left, or at -60 and 40 without it.
    showRewardItem("coin.png", data ? data->getCoinReward() : 0, withBoost ? 0 : -60, 0.75f,
                   column ? column->getCoinBar() : nullptr, &LevelUpPopUp::addToCoinBar);
    showRewardItem("diamond.png", data ? data->getDiamondReward() : 0, withBoost ? 100 : 40, 1.0f,
                   column ? column->getDiamondBar() : nullptr, &LevelUpPopUp::addToDiamondBar);
}

void LevelUpPopUp::showRewardItem(const char* frame, int amount, float x, float delay, StatsBar* bar,
                                  void (LevelUpPopUp::*addToBar)(engine::Node*, void*)) {
    const float s = PositionUtils::getResolutionScale();
    engine::Layer* layer = getButtonLayer();
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(frame);
    engine::Sprite* copy = engine::Sprite::createWithSpriteFrameName(frame);
    for (engine::Sprite* sprite : {icon, copy}) {
        if (!sprite) continue;
        sprite->setPosition(Point(x * s, 0));
        layer->addChild(sprite, 2);
    }
    if (engine::BitmapLabel* label = plusLabel(amount)) {
        // Adding half the width keeps the left edge of a label placed by its centre at x + 5,
        // however many digits it has. With x 40, scale 1 and a width of 30, the centre is 60 and
        // the text spans 45 to 75.
        label->setPosition(Point((x + 5) * s + label->getContentSize().width / 2, -10 * s));
        layer->addChild(label, 3);
    }
    if (animateToStats_) flyToBar(copy, amount, delay, bar, addToBar);
}

void LevelUpPopUp::flyToBar(engine::Node* copy, int amount, float delay, StatsBar* bar,
                            void (LevelUpPopUp::*addToBar)(engine::Node*, void*)) {
    // Without the result screen's bars there is nothing to fly to.
    if (!bar) return;
    // A copy that could not be made also takes this path, so the bar still receives the full
    // amount when the picture is missing.
    if (amount == 0 || !copy) {
        (this->*addToBar)(nullptr, actionData(amount));
        return;
    }
    // The icon's position is in the space of the bar's parent, while the copy moves inside the
    // pop-up, so the point goes to world space and then into the pop-up's.
    engine::Node* barParent = bar->getParent();
    const Point world = barParent ? barParent->convertToWorldSpace(bar->iconPos()) : bar->iconPos();
    const Point target = convertPointRelativeToPopUp(world);
    AnimationHelper::flyToAndFade(copy, target, 0.8f, delay,
                                  engine::CallFuncND::create(this, engine::handler(addToBar), actionData(amount)));
}

void LevelUpPopUp::addToCoinBar(engine::Node*, void* amount) {
    // The column is fetched afresh because this can run after a flight; if the screen or the bar
    // has gone by then, the amount is dropped. The other two call-backs follow the same rule.
    StatsColumn* column = resultColumn();
    if (column && column->getCoinBar()) column->getCoinBar()->addValue(actionNumber(amount), true);
}

void LevelUpPopUp::addToDiamondBar(engine::Node*, void* amount) {
    StatsColumn* column = resultColumn();
    if (column && column->getDiamondBar()) column->getDiamondBar()->addValue(actionNumber(amount), true);
}

void LevelUpPopUp::addToMagicBoostBar(engine::Node*, void* amount) {
    StatsColumn* column = resultColumn();
    if (column && column->getMagicBoostBar()) column->getMagicBoostBar()->addValue(actionNumber(amount), true);
}

/*
 * Builds the pop-up for one finished stage of the configured event. create looks the stage up
 * before it allocates anything, and initWithInfo looks it up again because it needs the stage's
 * reward and can be called on its own. The base pop-up is set up first, since the title and the
 * reward go into its button layer.
 */
#include "Lobby/EventStageCompletionPopUp.h"

#include <string>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/GameManager.h"
#include "App/PositionUtils.h"
#include "BingoGame/BingoGameResult.h"
#include "BingoGame/Reward.h"
#include "BingoGame/RewardsPopUp.h"
#include "Data/EventStages.h"
#include "Data/GameConfigs.h"
#include "engine/Array.h"
#include "engine/BitmapLabel.h"

using engine::Point;

namespace {

// The configured event's stage of that number, or null.
const EventStage* configuredStage(int stageNum) {
    // Without a stage list there is no match. If two stages share a number, the first one wins.
    const engine::Array* stages = GameConfigs::getInstance()->eventInfo.stages;
    if (!stages) return nullptr;
    for (engine::Object* object : *stages)
        if (auto* stage = dynamic_cast<EventStage*>(object))
            if (stage->stageNum == stageNum) return stage;
    return nullptr;
}

}  // namespace

EventStageCompletionPopUp::~EventStageCompletionPopUp() { removeAllChildrenWithCleanup(true); }

EventStageCompletionPopUp* EventStageCompletionPopUp::create(RewardsPopUpDelegate* owner, int stage) {
    if (!configuredStage(stage)) return nullptr;
    return created(new EventStageCompletionPopUp(),
                   [&](EventStageCompletionPopUp* popUp) { return popUp->initWithInfo(owner, stage); });
}

bool EventStageCompletionPopUp::initWithInfo(RewardsPopUpDelegate* owner, int stage) {
    const EventStage* info = configuredStage(stage);
    if (!info) return false;
    const float s = PositionUtils::getResolutionScale();
    if (!PopUpLayer::initWithInfo(owner, engine::Rect(50, 25, 340 * s, 230 * s), nullptr, nullptr, 1, nullptr,
                                  engine::Size(0, 0), false, 25, true))
        return false;
    // Reached only once the base setup has succeeded, so a pop-up that fails to build plays no
    // sound.
    stage_ = stage;
    GameManager::getInstance()->playEffect("Audio/Effects/trophyReward", false);
    engine::Layer* layer = getButtonLayer();
    const std::string title = "Stage " + std::to_string(stage) + "\nCompleted!";
    if (engine::BitmapLabel* label =
            engine::BitmapLabel::create(title, assets::kGrobold32PinkFont, 0, engine::TextAlignment::Center)) {
        label->setPosition(Point(0, 60 * s));
        layer->addChild(label, 3);
    }
    // The reward, like the title, may be missing: if it cannot be made, the pop-up still opens
    // without it.
    if (Reward* reward = Reward::createReward(info->rewardsType, info->rewardsNum, kRewardDisplayBelow, false)) {
        reward->setPosition(Point(0, -30 * s));
        layer->addChild(reward, 3);
    }
    return true;
}

/*
 * Draws the event's stage bar and animates trophies being added to it. createStages loads the node
 * and setupStages builds its children once; after that, showCount redraws whatever depends on the
 * trophy count. animateAddTrophy sets a target and a step size, and the scheduled countStep moves
 * the count towards the target, redrawing at each step. Positions along the bar come from barX, so
 * the fill, the marker and the stars share one scale. The stages are read from the game
 * configuration each time they are needed.
 */
#include "Lobby/EventStages.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "App/AssetPaths.h"
#include "App/SceneUtils.h"
#include "Data/EventStages.h"
#include "Data/GameConfigs.h"
#include "UI/LabelWithStroke.h"
#include "engine/Actions.h"
#include "engine/Array.h"
#include "engine/BitmapLabel.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrame.h"

using engine::Point;

namespace {

// The bar is centred on x = 0, so it runs from -120 to 120.
constexpr float kBarWidth = 240;
constexpr float kCountStep = 0.017f;

const engine::Array* configuredStages() { return GameConfigs::getInstance()->eventInfo.stages; }

// The configured stages in order (those that are stages), and the last threshold (at least 1).
int lastThreshold() {
    // Starting at 1 keeps barX from dividing by 0 when there are no stages. The largest threshold
    // is taken, so the result does not depend on the list's order.
    int last = 1;
    if (const engine::Array* stages = configuredStages())
        for (engine::Object* object : *stages)
            if (auto* stage = dynamic_cast<EventStage*>(object)) last = std::max(last, stage->trophy);
    return last;
}

// With a last threshold of 200, 50 trophies give the fraction 0.25 and x = -120 + 60 = -60. Counts
// past the last threshold stay at the right end, 120.
float barX(int trophies) {
    const float fraction = std::min(1.0f, std::max(0.0f, float(trophies) / float(lastThreshold())));
    return -kBarWidth / 2 + kBarWidth * fraction;
}

// "%d/%d" towards the threshold of the stage the count is in.
std::string counterText(int trophies) {
    // When no stage is found for the count, the count stands on both sides, as in "250/250".
    const EventStage* stage = EventStage::getEventStageByTrophyCount(trophies);
    return std::to_string(trophies) + "/" + std::to_string(stage ? stage->trophy : trophies);
}

}  // namespace

EventStages* EventStages::createStages(int trophies) {
    const engine::Array* stages = configuredStages();
    if (!stages || stages->count() == 0) return nullptr;
    auto* bar = dynamic_cast<EventStages*>(SceneUtils::loadNodeFromCCB("BingoGame/EventStages.ccbi"));
    if (!bar) return nullptr;
    bar->setupStages(trophies);
    return bar;
}

void EventStages::setupStages(int trophies) {
    // Sprites made by frame name need their sheet loaded, so both sheets are taken before any
    // child is built. They are held in members, so they last as long as the bar.
    commonSheet_.hold(assets::kCommonSheet);
    hudSheet_.hold(assets::kHudSheet);
    trophies_ = std::max(0, trophies);
    // Clears what the layout document or an earlier setup left behind; every child pointer is
    // assigned again below.
    removeAllChildrenWithCleanup(true);

    backgroundContainer_ = engine::Node::create();
    addChild(backgroundContainer_, 0);
    if (engine::Sprite* box = engine::Sprite::create(assets::kPopUpRowPicture)) {
        // Stretches the picture to 280, the bar plus 20 on each side. The lower limit of 1 avoids
        // dividing by a width of 0.
        box->setScaleX((kBarWidth + 40) / std::max(1.0f, box->getContentSize().width));
        backgroundContainer_->addChild(box);
    }

    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("progress_bar_back.png")) {
        back->setScaleX(kBarWidth / std::max(1.0f, back->getContentSize().width));
        addChild(back, 1);
    }
    fill_ = engine::Sprite::create(assets::kProgressBarFillPicture);
    if (fill_) {
        // Anchored at its left edge, so that scaling in x makes it grow to the right from the
        // start of the bar.
        fill_->setAnchorPoint(Point(0, 0.5f));
        fill_->setPosition(Point(-kBarWidth / 2, 0));
        addChild(fill_, 2);
    }

    starsContainer_ = engine::Node::create();
    addChild(starsContainer_, 3);
    if (const engine::Array* stages = configuredStages())
        for (engine::Object* object : *stages)
            if (auto* stage = dynamic_cast<EventStage*>(object))
                if (engine::Sprite* star = engine::Sprite::createWithSpriteFrameName("hudStar.png")) {
                    star->setPosition(Point(barX(stage->trophy), 0));
                    star->setScale(0.6f);
                    // countStep finds the star of a crossed stage by this tag.
                    star->setTag(stage->stageNum);
                    starsContainer_->addChild(star);
                }

    marker_ = engine::Sprite::createWithSpriteFrameName("smallTrophy.png");
    if (marker_) {
        marker_->setScale(0.6f);
        addChild(marker_, 4);
    }

    counter_ = LabelWithStroke::create(engine::Color3B(255, 255, 255), Point(0, -22), 1, engine::Color3B(0, 0, 0),
                                       counterText(trophies_).c_str(), assets::kGroboldFont, 14);
    if (counter_) addChild(counter_, 5);

    infoContainer_ = engine::Node::create();
    addChild(infoContainer_, 5);
    rewardsContainer_ = engine::Node::create();
    addChild(rewardsContainer_, 5);
    showCount();
}

void EventStages::showCount() {
    const float x = barX(trophies_);
    // The distance from the left end is the fill's length: at x = -60 it is 60, and dividing by
    // the picture's own width turns that into a scale.
    if (fill_) fill_->setScaleX((x + kBarWidth / 2) / std::max(1.0f, fill_->getContentSize().width));
    if (marker_) marker_->setPosition(Point(x, 12));
    if (counter_) counter_->setLabelString(counterText(trophies_).c_str());

    const int stageNum = EventStage::getStageByTrophyCount(trophies_);
    if (infoContainer_) {
        // The labels here and in the rewards container are made anew on each call, so the old ones
        // must go first or they would pile up.
        infoContainer_->removeAllChildrenWithCleanup(true);
        const std::string info = "Stage " + std::to_string(stageNum);
        if (LabelWithStroke* label =
                LabelWithStroke::create(engine::Color3B(255, 160, 244), Point(-kBarWidth / 2, 22), 1,
                                        engine::Color3B(0, 0, 0), info.c_str(), assets::kGroboldFont, 12))
            infoContainer_->addChild(label);
    }
    if (rewardsContainer_) {
        rewardsContainer_->removeAllChildrenWithCleanup(true);
        if (const EventStage* stage = EventStage::getEventStageByTrophyCount(trophies_)) {
            const std::string reward = "+" + std::to_string(stage->rewardsNum);
            if (LabelWithStroke* label =
                    LabelWithStroke::create(engine::Color3B(255, 255, 255), Point(kBarWidth / 2 + 20, 0), 1,
                                            engine::Color3B(0, 0, 0), reward.c_str(), assets::kGroboldFont, 12))
                rewardsContainer_->addChild(label);
        }
    }
}

void EventStages::animateAddTrophy(int count, float delay) {
    if (count <= 0) return;
    // Counts from the trophies shown now, in 64 bits so the sum cannot overflow. The step size
    // rounds up, which keeps the count-in to 30 steps or fewer: 100 more trophies give (100 + 29)
    // / 30 = 4 a step, so 25 steps.
    countTarget_ = int(std::min<int64_t>(INT_MAX, int64_t(trophies_) + count));
    // At least one trophy a step, and a count-in of about a second at most.
    countStepSize_ = int(std::max<int64_t>(1, (int64_t(countTarget_) - trophies_ + 29) / 30));
    // Ends a count-in that is still running, so the new one starts with its own delay.
    unschedule(engine::handler(&EventStages::countStep));
    schedule(engine::handler(&EventStages::countStep), kCountStep, engine::Scheduler::kRepeatForever, delay);
}

void EventStages::countStep(float) {
    const int before = trophies_;
    // The last step may be shorter, as the count never passes the target.
    trophies_ = int(std::min<int64_t>(countTarget_, int64_t(trophies_) + countStepSize_));
    // Every stage whose threshold this step crossed shows as completed.
    if (const engine::Array* stages = configuredStages())
        for (engine::Object* object : *stages) {
            auto* stage = dynamic_cast<EventStage*>(object);
            // The lower end is excluded and the upper end included, so neighbouring steps do not
            // count a stage twice. Going from 8 to 12 completes stages at 10 and 12 but not one at
            // 8, and one step can complete several.
            if (!stage || stage->trophy <= before || stage->trophy > trophies_) continue;
            ++stagesCompleted_;
            if (engine::Node* star = starsContainer_ ? starsContainer_->getChildByTag(stage->stageNum) : nullptr)
                star->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.0f),
                                                         engine::ScaleTo::create(0.1f, 0.8f), nullptr));
        }
    showCount();
    // Checked after the redraw, so the final count is on screen when the steps stop.
    if (trophies_ >= countTarget_) unschedule(engine::handler(&EventStages::countStep));
}

#pragma once

#include <string>

#include "engine/BitmapLabel.h"
#include "engine/Geometry.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"

// The level and experience bar ("xpBar.png"): the level on a star, the experience number
// ("fonts/Impact15-black.fnt", at most 52 x s wide at its resting scale 0.85) and a gauge
// 63 x s x xp / maxXP wide. A level without a record in the level table counts as a maximum of 0,
// which shows an empty gauge. addValue counts experience in over 0.8 s, filling the gauge, showing
// each level-up on the star and filling again, with "Audio/Effects/scoreUpdate" on every step;
// after a count both numbers rest at scale 1 until the next updateValue.
class XPBar : public engine::Sprite {
public:
    static constexpr float kStepInterval = 0.017f;
    static constexpr float kCountDuration = 0.8f;

    static XPBar* create();
    bool init() override;

    void updateFromDB();
    // Reads level, experience and the level's maximum again without showing them.
    void retrieveXPInfo();
    std::string getXPString() const { return std::to_string(currLevelXP()); }

    void updateValue(int xp, int level, int maxXP);
    // maxXP from the level table.
    void updateValue(int xp, int level);
    void addValue(int amount, bool saveToStore, bool animated);
    // Action call-backs; the data is the number packed by actionData (UI/ActionNumber.h).
    void addValueCallBack(engine::Node* node, void* amount);
    void addValueAndSaveToDBCallBack(engine::Node* node, void* amount);
    void storeValueToDB(int level, int xp);

    engine::Size xpFillSize() const;
    engine::Point iconPos() const;
    int getCurrLevel() const { return currLevel_; }
    int getCurrXP() const { return currXP_; }
    int getCurrLevelMaxXP() const { return maxXP_; }
    int getTargetLevel() const { return targetLevel_; }
    int getTargetXP() const { return targetXP_; }
    bool isCounting() const { return counting_; }

    engine::Sprite* getStar() const { return star_; }
    engine::BitmapLabel* getXPLabel() const { return xpLabel_; }
    engine::BitmapLabel* getLevelLabel() const { return levelLabel_; }
    engine::Scale9Sprite* getFill() const { return fill_; }

    // One counting step (scheduled by an animated addValue).
    void countStep(float dt);

protected:
    XPBar();

private:
    int currLevelXP() const { return currXP_; }
    // Texts and gauge; the experience number keeps its scale.
    void show(int xp, int level, int maxXP);
    void fitXPLabel();
    void finishCount();

    int currLevel_ = 0;
    int currXP_ = 0;
    int maxXP_ = 0;
    int targetLevel_ = 0;
    int targetXP_ = 0;
    int targetMaxXP_ = 0;
    float stepPerSecond_ = 0;
    engine::Sprite* star_ = nullptr;  // children
    engine::BitmapLabel* xpLabel_ = nullptr;
    engine::BitmapLabel* levelLabel_ = nullptr;
    engine::Scale9Sprite* fill_ = nullptr;
    bool counting_ = false;
    engine::SpriteSheetUse commonSheet_;
};

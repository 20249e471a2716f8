#pragma once

#include "UI/PopUpLayer.h"
#include "engine/Layer.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class BitmapLabel;
class Label;
class Scene;
class Sprite;
}  // namespace engine

class CollectionSummaryPanel;

// One room's collection as a picture: the room's collection background and decor with every
// collectible the player owns at its place, the side panel of the three tiers with the REWARDS
// button, a title bar with the room's name and the progress of distinct collectibles owned, and,
// when browsing is allowed, arrows to the rooms before and after it in the lobby. Tapping the
// panel or the column under the room's title opens the detail pop-up. The scene is pushed over
// the running one and its close button pops it; browsing replaces it by the neighbour's.
class CollectionScene : public engine::Layer, public PopUpDelegate {
public:
    static constexpr int kNavBarTag = 1;
    static constexpr int kTitleTag = 1;
    static constexpr int kLeftArrowTag = 2;
    static constexpr int kRightArrowTag = 3;
    static constexpr int kProgressTag = 4;
    static constexpr int kLevelDialogTag = 100;
    static constexpr int kDetailPriority = 30;

    static CollectionScene* create(int room, bool browsable);
    // A new engine scene holding CollectionScene(room, browsable); null when it cannot be made.
    static engine::Scene* createScene(int room, bool browsable);
    ~CollectionScene() override;

    void gotoPrevCollection();
    void gotoNextCollection();
    // The panel's callback: the detail pop-up over the scene.
    void showDetailRewards(engine::Node* sender);
    void showRoomLockedPopUp(int room);
    void showRoomUnavailablePopUp(int room);
    void showDetailRewardsFirstTime();

    int getRoomID() const { return roomID_; }
    bool isBrowsable() const { return browsable_; }
    engine::Sprite* getCollectibleLayer() const { return collectibleLayer_; }
    CollectionSummaryPanel* getSummaryPanel() const { return panel_; }
    engine::Node* getNavBar() const;
    // The progress bar's fill and its "%d/%d" label.
    engine::Node* getProgressFill() const { return progressFill_; }
    engine::BitmapLabel* getProgressLabel() const { return progressLabel_; }

    void onEnter() override;
    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void buttonPressed(PopUpLayer* popUp) override;

protected:
    CollectionScene();
    bool initWithInfo(int room, bool browsable);

private:
    void constructBaseSetup();
    void constructCollections();
    void createNavBar(float x);
    engine::Sprite* createProgressBar();
    void closePressed(engine::Object* sender);
    void prevPressed(engine::Object* sender) {
        (void)sender;
        gotoPrevCollection();
    }
    void nextPressed(engine::Object* sender) {
        (void)sender;
        gotoNextCollection();
    }
    void showDetail();

    int roomID_ = 0;
    bool browsable_ = false;
    engine::Sprite* collectibleLayer_ = nullptr;  // a child
    CollectionSummaryPanel* panel_ = nullptr;     // a child
    engine::Label* title_ = nullptr;              // a child of the title bar
    engine::Node* progressFill_ = nullptr;
    engine::BitmapLabel* progressLabel_ = nullptr;
    engine::SpriteSheetUse commonSheet_;
    engine::SpriteSheetUse hudSheet_;
    engine::SpriteSheetUse roomSheet_;        // unloaded when the scene goes, if browsable
    engine::SpriteSheetUse backgroundSheet_;  // unloaded when the scene goes
};

#pragma once

#include "BingoGame/CollectionConfig.h"
#include "engine/Object.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

// One tier box of the collection scene's side panel: the tier's title on its top edge and the
// room's collectibles of that tier two per row (owned ones with a shadow and, from two copies, a
// count badge; missing ones as dark silhouettes). 65 points wide; 110, 78 or 46 points tall for
// Common, Rare and Super Rare. Hangs down from its top-left corner.
class CollectionContainer : public engine::Sprite {
public:
    // Null for a room outside 1 to the room count or a tier above 2.
    static CollectionContainer* create(int room, _TierID tier);
    static float boxHeightOf(int tier);

    float getBoxWidth() const { return boxWidth_; }
    float getBoxHeight() const { return boxHeight_; }

protected:
    CollectionContainer() = default;
    bool initWithRoomID(int room, _TierID tier);

private:
    float boxWidth_ = 65;
    float boxHeight_ = 110;
};

// The collection scene's side panel: the three tier boxes stacked downwards from its origin and
// the REWARDS button under them. A touch on the panel (or the button) calls the callback.
class CollectionSummaryPanel : public engine::Sprite, public engine::TouchHandler {
public:
    // Null for a room outside 1 to the room count.
    static CollectionSummaryPanel* create(int room, engine::Object* target, engine::CallFuncNHandler selector);

    float getPanelWidth() const { return panelWidth_; }
    float getPanelHeight() const { return panelHeight_; }

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;

protected:
    CollectionSummaryPanel() = default;
    bool initWithRoomID(int room);

private:
    void rewardsPressed(engine::Object* sender, unsigned event);
    void callBack();

    engine::Object* callbackTarget_ = nullptr;  // not retained
    engine::CallFuncNHandler callbackSelector_ = nullptr;
    float panelWidth_ = 0;
    float panelHeight_ = 0;
};

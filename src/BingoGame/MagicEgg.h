#pragma once

#include <cstdint>

#include "engine/Array.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

// One magic egg's hidden contents: up to three items drawn by the configured weights when the egg
// is made (coins, diamonds, experience, action boosts, one room collectible), opened after the
// round. The collectible itself is only picked when the egg is opened.
class MagicEgg : public engine::Object {
public:
    // The rows of the item table, in draw order; kNoItem when nothing was drawn.
    enum Item : int {
        kItemCoins = 0,
        kItemDiamonds = 1,
        kItemXP = 2,
        kItemBomb = 3,
        kItemInstantWin = 4,
        kItemElectric = 5,
        kItemDoublePayout = 6,
        kItemFreeDaub = 7,
        kItemCollectible = 8,
        kNumItems = 9,
        kNoItem = 10,
    };

    // A new egg with its items drawn: 1 to min(maxItems, 3) draws. In the first-game tutorial the
    // egg always holds 2 diamonds, an Electric and a FreeDaub. Null for maxItems below 1 outside
    // the tutorial.
    static MagicEgg* create(int maxItems);
    // One weighted draw over the rows the player may have (a row of a boost the player's level has
    // not unlocked takes no part): the row, or kNoItem when every weight is 0.
    static int getRandomItem();

    ~MagicEgg() override;

    // When the egg is opened: numCollectibles draws from the room's bucket, each taken from it
    // and appended to the collectibles. With a bet of 2 or more a common first draw is drawn again
    // one time in two.
    void pickCollectibles(int roomID, int betMultiplier);

    virtual int getNumCoins() const { return numCoins_; }
    virtual void setNumCoins(int n) { numCoins_ = n; }
    virtual int getNumDiamonds() const { return numDiamonds_; }
    virtual void setNumDiamonds(int n) { numDiamonds_ = n; }
    virtual int getNumXP() const { return numXp_; }
    virtual void setNumXP(int n) { numXp_ = n; }
    virtual int getNumCollectibles() const { return numCollectibles_; }
    virtual void setNumCollectibles(int n) { numCollectibles_ = n; }
    // The boost sprites in the egg, in the order drawn.
    virtual engine::Array* getMagicBoosts() const { return magicBoosts_; }
    virtual void setMagicBoosts(engine::Array* boosts) { magicBoosts_ = boosts; }
    // The collectible indexes picked when the egg was opened (engine integers).
    virtual engine::Array* getCollectibles() const { return collectibles_; }
    virtual void setCollectibles(engine::Array* picked) { collectibles_ = picked; }

protected:
    MagicEgg();

private:
    // The draw's effect on the egg.
    void addItem(int item);

    int32_t numCoins_ = 0;
    int32_t numDiamonds_ = 0;
    int32_t numXp_ = 0;
    int32_t numCollectibles_ = 0;
    engine::RefPtr<engine::Array> magicBoosts_;
    engine::RefPtr<engine::Array> collectibles_;
};

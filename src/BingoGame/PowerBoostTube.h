#pragma once

#include <cstdint>
#include <vector>

#include "engine/LayoutReader.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"
#include "engine/Touch.h"

#include "UI/ArrowTips.h"
#include "UI/PopUpLayer.h"

#include "BingoGame/MagicBoost.h"

namespace engine {
class ControlButton;
class Label;
class ParticleSystem;
}  // namespace engine

class PowerBoostWaterLayer;

// The tube's water as numbers: the level, which of its two parts (the surface and the water body)
// are moving, and the fill steps waiting for the move to end. The tube runs the moves; this says
// what a step, a drain or the end of a move does.
struct TubeWater {
    static constexpr uint8_t kSurfaceMoving = 1;
    static constexpr uint8_t kBodyMoving = 2;

    enum class Step { Ignored, Queued, Poured };

    float fullHeight = 0;
    float level = 0;
    uint8_t fillFlags = 0;
    uint8_t drainFlags = 0;
    int32_t pendingFills = 0;

    bool isFull() const { return level >= fullHeight; }
    bool isEmpty() const { return level <= 0; }
    bool isMoving() const { return fillFlags != 0; }
    bool isDraining() const { return drainFlags != 0; }

    // A step of `amount`: lost while a drain runs or when full, queued while the water moves,
    // else the level rises at once (the move follows).
    Step fill(float amount);
    // Starts a drain: refused (false) when empty or while anything moves; else both parts move
    // down by the level (returned in `amount`) and the level is 0.
    bool drain(float& amount);

    // What the end of a part's move asks for.
    struct MoveDone {
        bool drainEnded = false;  // the water is empty: stop the bubbles, fade the frost out
        bool full = false;        // reveal a boost shortly
        bool pourNext = false;    // one queued step is poured now
    };
    MoveDone surfaceDone();
    MoveDone bodyDone();

private:
    bool takePending();
};

// The round's reveal bookkeeping: what was revealed and spent so far.
struct TubeRoundCounts {
    bool boostRevealed = false;
    bool instantWinShown = false;
    int32_t doublePayoutsRevealed = 0;
    int32_t bombsRevealed = 0;  // plus one for every DoublePayout
    int32_t boostsUsed = 0;
};

// At most ten boosts are spent in a round.
constexpr int32_t kTubeMaxSpendsPerRound = 10;

// The kinds a reveal may not pick, and those that must avoid the cells of the first balls. In a
// blackout round no InstantWin; elsewhere one at most, and it avoids the first balls; the first
// reveal's Bomb avoids them too; no Bomb after two Bombs (a DoublePayout counts as one), no
// second DoublePayout.
struct TubeRevealLists {
    std::vector<int> excluded;
    std::vector<int> skipEarly;
};
TubeRevealLists tubeRevealLists(const TubeRoundCounts& counts, bool blackoutRound);
// Counts a revealed kind.
void countTubeReveal(TubeRoundCounts& counts, _MagicBoostID kind);

// The glass tube with the bulb on top beside the cards (child 1 of the round scene, from its
// layout). Every daub of a called number pours a third of a tube; a full tube shows a boost in
// the bulb, a tap on the bulb spends it onto every card (a DoublePayout at once) and the tube
// drains for the round's drain time, frozen, while daubs pour nothing. Boosts are the player's
// own (each spend taken from the player and told to the server) except in a free-boost round and
// in the tutorial. When nothing can be shown the bulb says why and, with coins enough, a prompt
// sells a pack of boosts without leaving the round; a waiting boost gets a hint arrow.
//
// Parts by tag: 1 the water layer, 2 the surface (holds the animated surface's batch), 3 the bulb
// (the reveal sparkle is its child 1, the labels 102 and 104, the hint arrow), 4 the frost shown
// while draining, 5 the buy prompt (its child 2 the text, child 1's child 1 the buy button).
// Main thread only.
class PowerBoostTube : public engine::Sprite,
                       public engine::SelectorResolver,
                       public engine::TouchHandler,
                       public PopUpDelegate {
public:
    static constexpr int kWaterLayerTag = 1;
    static constexpr int kSurfaceTag = 2;
    static constexpr int kBulbTag = 3;
    static constexpr int kFrozenTag = 4;
    static constexpr int kBuyPromptTag = 5;
    static constexpr int kSurfaceSpriteTag = 1;  // in the surface's batch
    static constexpr int kRevealEffectTag = 1;   // in the bulb
    static constexpr int kOutOfBoostLabelTag = 102;
    static constexpr int kNotAllowedLabelTag = 104;
    static constexpr int kPurchaseDialogTag = 101;
    static constexpr int kHintActionTag = 100;
    static constexpr int kBuyPulseActionTag = 103;
    static constexpr float kDefaultDrainDuration = 21;
    static constexpr int32_t kUnsetBoostCost = 1000000;
    static constexpr const char* kSurfaceSheet = "Animations/PowerLiquidTop.plist";
    static constexpr const char* kSurfaceTexture = "Animations/PowerLiquidTop.png";
    static constexpr const char* kSurfaceAnimation = "PowerLiquidTop";
    static constexpr const char* kOutOfBoostText = "Out of\nBoost";
    static constexpr const char* kNotAllowedText = "No Allowed\nBoost";
    static constexpr const char* kPurchaseErrorText = "Purchase Error.\nPlease try again later.";
    static constexpr const char* kPurchasePendingText = "There is unfinished\npurchase. Please wait.";

    PowerBoostTube() = default;
    ~PowerBoostTube() override;

    // Once per round: the drain time and whether the round's boosts are free. Builds the surface
    // animation and, outside free rounds, the bulb's labels and the buy prompt.
    void initialize(float drainTime, bool freeBoostRound);
    // One fill step (a third of the tube) after `delay` seconds.
    void fill(float delay);
    // A rise by `amount` after `delay` seconds.
    void fill(float amount, float delay);
    bool isFull() const { return water_.isFull(); }
    bool isEmpty() const { return water_.isEmpty(); }
    bool hasMagicBoost() const { return currentBoost_ != nullptr; }
    MagicBoost* getCurrentBoost() const { return currentBoost_; }

    // Shows a boost in the bulb by the round's rules (or the out-of-boost state when none).
    void displayMagicBoost();
    void drain();
    void startBubbling();
    void stopBubbling();
    void callbackDoneFill();
    void callbackDoneFill2();
    void fillSound();

    float getDrainDuration() const { return drainDuration_; }
    void setDrainDuration(float seconds) { drainDuration_ = seconds; }

    PowerBoostWaterLayer* getWaterLayerChild() const;
    engine::Node* getWaterAnimationLayerChild() const { return getChildByTag(kSurfaceTag); }
    engine::Node* getBulbChild() const { return getChildByTag(kBulbTag); }
    engine::Node* getFrozenChild() const { return getChildByTag(kFrozenTag); }
    engine::Node* getBuyBoostPrompt() const { return getChildByTag(kBuyPromptTag); }
    engine::ControlButton* getBuyBoostBtn() const;
    bool isBlackoutGame() const;

    // Drops the surface animation and its frames (the next initialize builds them again).
    void clean();
    // A made-up tap at the window point (44, 87).
    void autoDaub();

    // --- Purchase and hints
    void createBuyBoostTips();
    void showOutOfBoost();
    void hideOutOfBoost();
    void animateBuyBoostBtn();
    void stopAnimateBuyBoostBtn();
    // The buy button's action: one coin purchase of the in-game boost pack at a time.
    void doPurchaseBoost(engine::Object* sender, unsigned event);
    // The purchase manager's answer (only the code is read).
    void purchaseCallback(int code, int coins, int diamonds, int rubies, int scissors, int spins, const int* boosts,
                          void* data);
    void showBoostTips();
    ArrowTips* getBoostTips() const { return boostTips_; }
    ArrowTips* getBuyBoostTips() const { return buyBoostTips_; }
    bool getPurchaseInProgress() const { return purchaseInProgress_; }
    int32_t getBoostCost() const { return boostCost_; }

    // Tests and the benchmark read the bookkeeping.
    const TubeWater& getWater() const { return water_; }
    const TubeRoundCounts& getRoundCounts() const { return counts_; }
    bool getFreeBoostRound() const { return freeBoostRound_; }
    bool isInitialised() const { return initialised_; }

    // --- Engine hooks
    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    engine::ControlHandler onResolveControlSelector(engine::Object* target, const char* name) override;
    void buttonPressed(PopUpLayer* popUp) override;

private:
    void pour(float amount, float delay);
    void afterMove(const TubeWater::MoveDone& done);
    void displayMagicBoostOnce(float dt);
    void showBoostTipsLater();
    bool isTouchingBulb(engine::Touch* touch) const;
    void spend();
    engine::Sprite* stillSurfaceSprite() const;
    void fadeFrozenOut();
    void bindBuyButton();
    void setBuyButtonEnabled(bool enabled);
    void showPurchaseMessage(const char* text);
    static engine::ParticleSystem* createDisplayEffect();

    float drainDuration_ = kDefaultDrainDuration;
    TubeRoundCounts counts_;
    engine::RefPtr<engine::SpriteBatchNode> liquidTopBatch_;
    bool initialised_ = false;
    engine::RefPtr<MagicBoost> currentBoost_;
    TubeWater water_;
    engine::RefPtr<ArrowTips> boostTips_;
    int32_t boostCost_ = kUnsetBoostCost;
    bool purchaseInProgress_ = false;
    engine::RefPtr<ArrowTips> buyBoostTips_;
    bool freeBoostRound_ = false;
    bool touchRegistered_ = false;
    engine::SpriteSheetUse surfaceSheet_;  // from the set-up to clean()
};

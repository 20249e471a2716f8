#pragma once

#include "engine/BitmapLabel.h"
#include "engine/Geometry.h"
#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"

// A HUD currency bar: the bar's picture (a child of an empty sprite) with its number on it in
// "fonts/Impact15-black.fnt" at scale 0.85. Made with a selector, the picture is a Button that
// calls it (to open the shop). The value is read from the player's store; updateValue and
// addValue show a new value at once or count to it: the number swells to 1.275, steps every
// 0.017 s with "Audio/Effects/scoreUpdate", each step rounded away from the start (at least 1),
// for about 0.3 s, and shrinks back to 0.85 0.2 s after it arrives. Showing a value never stores
// it: storeValueToDB does.
class StatsBar : public engine::Sprite {
public:
    static constexpr float kStepInterval = 0.017f;
    static constexpr float kCountDuration = 0.3f;
    static constexpr float kLabelScale = 0.85f;
    static constexpr float kSwellScale = 1.275f;

    virtual engine::Size iconSize() const { return engine::Size(); }
    virtual const char* getSpriteName() const = 0;
    virtual engine::Point getLabelPos() const { return engine::Point(); }
    virtual int retrieveValue() { return 0; }

    // Null selector: a plain picture. False without a picture name or picture.
    virtual bool initWithInfo(engine::Object* target, engine::MenuHandler selector);

    // Shows the stored value at once (a running count goes on from there to its target).
    void updateFromDB();
    // The value already shown changes nothing.
    void updateValue(int value, bool animated);
    void addValue(int delta, bool animated);
    // Action call-backs; the data is the number packed by actionData (UI/ActionNumber.h).
    void addValueCallBack(engine::Node* node, void* amount);
    void updateValueCallBack(engine::Node* node, void* value);

    engine::Size barSize() const { return size_; }
    int getCurrentDisplayValue() const { return currentDisplayValue_; }
    int getTargetValue() const { return targetValue_; }
    // Where the icon is drawn in the parent's coordinates.
    engine::Point iconPos() const;
    engine::BitmapLabel* getLabel() const { return label_; }
    bool isCounting() const { return counting_; }

    // One counting step (scheduled by an animated update).
    void countStep(float dt);

protected:
    StatsBar();

private:
    void show(int value);

    engine::BitmapLabel* label_ = nullptr;  // a child
    int targetValue_ = 0;
    int currentDisplayValue_ = 0;
    float stepPerSecond_ = 0;
    engine::Size size_;
    bool counting_ = false;
    engine::SpriteSheetUse commonSheet_;
};

// The player's coins ("coinBar.png", "NumCoins").
class CoinBar : public StatsBar {
public:
    CoinBar() = default;
    static CoinBar* create(engine::Object* target = nullptr, engine::MenuHandler selector = nullptr);
    engine::Size iconSize() const override;
    const char* getSpriteName() const override { return "coinBar.png"; }
    engine::Point getLabelPos() const override;
    int retrieveValue() override;
    // Sets the player's coins and flushes the store.
    virtual void storeValueToDB(int value);
};

// The player's diamonds ("diamondBar.png", "NumDiamonds").
class DiamondBar : public StatsBar {
public:
    DiamondBar() = default;
    static DiamondBar* create(engine::Object* target = nullptr, engine::MenuHandler selector = nullptr);
    engine::Size iconSize() const override;
    const char* getSpriteName() const override { return "diamondBar.png"; }
    engine::Point getLabelPos() const override;
    int retrieveValue() override;
    virtual void storeValueToDB(int value);
};

// The player's magic boosts, all kinds together ("magicBoostBar.png").
class MagicBoostBar : public StatsBar {
public:
    MagicBoostBar() = default;
    static MagicBoostBar* create(engine::Object* target = nullptr, engine::MenuHandler selector = nullptr);
    engine::Size iconSize() const override;
    const char* getSpriteName() const override { return "magicBoostBar.png"; }
    engine::Point getLabelPos() const override;
    int retrieveValue() override;
};

// The player's rubies ("rubyBar.png", "NumRuby").
class RubyBar : public StatsBar {
public:
    RubyBar() = default;
    static RubyBar* create(engine::Object* target = nullptr, engine::MenuHandler selector = nullptr);
    engine::Size iconSize() const override;
    const char* getSpriteName() const override { return "rubyBar.png"; }
    engine::Point getLabelPos() const override;
    int retrieveValue() override;
    virtual void storeValueToDB(int value);
};

#pragma once

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteSheetUse.h"

// The small busy spinner ("loadingspin.png" of the common sheet): visible and still when made;
// while animating it turns by 30 degrees every 0.1 s (one turn per 1.2 s); stopping hides it.
class LoadingSpin : public engine::Sprite {
public:
    static LoadingSpin* create();
    // Loads the common sheet; false when the frame is missing.
    bool init() override;

    void startAnimating();
    void stopAnimating();
    // Hides the spinner when it is not animating.
    void updateVisibility();
    bool isAnimating() const { return animating_; }

private:
    bool animating_ = false;
    engine::SpriteSheetUse commonSheet_;
};

// A dimmed full-screen layer (black at alpha 170) with a spinner in the middle at opacity 150,
// shown while something must finish before the player goes on. While shown it takes and swallows
// every touch at priority -178. Its own z-order is 50. Without a spinner (its frame missing) it
// still dims and blocks.
class LoadingSpinLayer : public engine::Layer {
public:
    static constexpr int kHandlerPriority = -178;
    static constexpr int kZOrder = 50;

    static LoadingSpinLayer* create();
    bool init() override;

    // Adds the layer to `layer` and starts the spinner, unless it already has a parent.
    void show(engine::Layer* layer);
    // Stops the spinner and removes the layer (with cleanup).
    void hide();

    LoadingSpin* getSpin() const { return spin_; }

    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;

private:
    LoadingSpin* spin_ = nullptr;  // a child, or null
};

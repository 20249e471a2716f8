#pragma once

#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/RefPtr.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class ColorLayer;
class Sprite;
}  // namespace engine
class ArrowTips;
class LabelWithStroke;

// Where a "TAP!" tip's arrow points from.
enum _TipsDirection : int {
    kTipsDirectionLeft = 1,   // at the cut-out's right edge, pointing left
    kTipsDirectionRight = 2,  // at its left edge, pointing right
};

// The first game's overlay: a dark tint with holes over the cut-outs (each cut-out sprite's box
// 1.25 times its size, and the cut-out rectangles, in window points), a "TAP!" tip pointing at
// one cut-out, and the hostess with her speech bubble. It takes touches first (priority
// -128 - priority) and swallows them: in tutorial states 4, 6 and 10 any touch moves the round's
// tutorial on; otherwise a touch inside a hole passes to the nodes below and the others stay
// with the overlay.
class TutorialLayer : public engine::Layer {
public:
    // (unused, speech, speech flag, speech flag, speech point, speech size, tint, priority,
    // cut-out sprites, cut-out rectangles (engine arrays of RectValue; null for none), speech
    // flag, speech flag). The speech flags are kept for the bubble; this bubble has no buttons.
    static TutorialLayer* create(bool unused, const char* speech, bool speechFlag1, bool speechFlag2,
                                 const engine::Point& speechPoint, const engine::Size& speechSize, bool tint,
                                 int priority, engine::Array* cutOutSprites, engine::Array* cutOutRects,
                                 bool speechFlag3, bool speechFlag4);
    ~TutorialLayer() override;

    void addTips(int cutOut, _TipsDirection direction);
    void showTips(float delay);
    void removeTips();
    // The tint at once, the tip 0.5 s later and, when asked, the hostess after the delay.
    void show(float delay, bool withHostess);
    void updateSpeech(const char* text, const engine::Size& size, bool flag);
    // New cut-outs: with `rebuild` the holes are those of the new cut-outs only, else the new
    // holes are added to the current ones.
    void updateCutOutSprites(engine::Array* sprites, engine::Array* rects, bool rebuild);
    void showHostess();
    void hideHostess();
    void hideTint();

    // What shows (the host and tests read it).
    const std::string& getSpeech() const { return speech_; }
    const engine::Size& getSpeechSize() const { return speechSize_; }
    bool isHostessShown() const;
    bool isTintShown() const;
    const std::vector<engine::Rect>& getHoles() const { return holes_; }
    ArrowTips* getTip() const { return tip_; }
    int getTipCutOut() const { return tipCutOut_; }
    engine::Array* getCutOutSprites() const { return cutOutSprites_; }
    bool isInHole(const engine::Point& windowPoint) const;

    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;

protected:
    TutorialLayer() = default;
    bool initWithInfo(const char* speech, const engine::Point& speechPoint, const engine::Size& speechSize, bool tint,
                      int priority, engine::Array* cutOutSprites, engine::Array* cutOutRects);

private:
    void addHoles(engine::Array* sprites, engine::Array* rects);
    void showTipNow();

    int priority_ = 0;
    std::string speech_;
    engine::Size speechSize_;
    engine::Point speechPoint_;
    bool withTint_ = false;
    engine::ColorLayer* tint_ = nullptr;
    engine::Sprite* hostess_ = nullptr;
    engine::Sprite* bubble_ = nullptr;
    LabelWithStroke* speechLabel_ = nullptr;
    engine::RefPtr<engine::Array> cutOutSprites_;
    std::vector<engine::Rect> holes_;
    engine::RefPtr<ArrowTips> tip_;
    int tipCutOut_ = -1;
    engine::SpriteSheetUse commonSheet_;
};

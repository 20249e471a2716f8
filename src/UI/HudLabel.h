#pragma once

#include <string>

#include "engine/Layer.h"
#include "engine/RefPtr.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class BitmapLabel;
class Sprite;
}  // namespace engine

// The full-screen busy notice: a black backdrop at alpha 170 that takes and swallows every touch
// (touch priority -128 - its z-order), and the small hostess with a short pink bitmap-font text
// beside her, whose letters bounce one after another. The hostess and the text hang under an
// empty sprite, the holder, at the window centre; hiding with the scale-out scales the holder to
// 1.2 and then to 0 (0.1 s each) before the notice removes itself.
//
// The shared notice: any code may show the one global notice under a tag (as a rule its own
// address). While it shows one tag's request, requests of other tags wait in a queue (one per
// tag) and are shown in turn, at once, on their own layer at their own z-order, as the current
// one is hidden; the last hide takes the notice away. A queued request whose layer has left the
// screen by its turn is dropped. When the notice itself cannot be made (missing art), the global
// operations change nothing and the next one tries again. Main thread only.
class HudLabel : public engine::Layer {
public:
    // Null for a null text or when the font, the empty sprite or the hostess frame is missing.
    static HudLabel* create(const char* text);
    ~HudLabel() override;

    using engine::Layer::init;
    bool initWithString(const char* text);

    // Adds the notice to `layer` at `zOrder`; unless `immediately`, the text shows after `delay`.
    void show(engine::Layer* layer, float delay, bool immediately, int zOrder);
    // At once: removed from its parent; otherwise the holder's scale-out, then the removal.
    void hide(bool immediately);
    // Replaces the text and sets the holder back to full size.
    void setString(const char* text);
    std::string getString() const;

    engine::BitmapLabel* getLabel() const { return label_; }
    engine::Sprite* getHolder() const { return holder_; }
    engine::Sprite* getHostess() const { return hostess_; }
    int getZOrderShown() const { return zOrder_; }

    // The shared notice (made with "Connecting∙∙∙" on first use); null while it cannot be made.
    static HudLabel* sharedLabel();
    // Shows the shared notice for `tag`, or queues the request behind the one showing. Nothing
    // for a null text or layer, a tag already queued or the tag showing.
    static void showGlobalLabelByTag(const char* text, engine::Layer* layer, long tag, float delay, int zOrder);
    // Ends the request of `tag`: when it is showing, the next queued request takes its place or,
    // with none left, the notice hides; a queued request of `tag` is dropped.
    static void hideGlobalLabelByTag(long tag, bool immediately);

    // What the host prints: whether the shared notice is up, its text and its current tag.
    static bool isGlobalLabelShowing();
    static std::string getGlobalLabelString();
    static long getGlobalLabelTag();
    // The number of queued requests still waiting.
    static unsigned getGlobalQueueCount();
    // Drops the shared notice and its queue (the next use starts afresh).
    static void purgeSharedLabel();

    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;

protected:
    HudLabel();

private:
    engine::BitmapLabel* makeLabel(const char* text) const;
    // Places the hostess for the current text width and the text beside her.
    void placeHostessAndLabel();
    void startLetterWave();
    void startBounce(engine::Node* glyph);
    void removeSelf();

    engine::BitmapLabel* label_ = nullptr;  // a child of the hostess
    engine::Sprite* holder_ = nullptr;      // a child
    engine::Sprite* hostess_ = nullptr;     // a child of the holder
    int zOrder_ = 0;
    engine::SpriteSheetUse commonSheet_;
};

// One queued request of the shared notice. The layer is kept alive while the request waits and
// handed to the autorelease pool when the request goes.
class HudLabelDataWrapper : public engine::Object {
public:
    static HudLabelDataWrapper* create(const char* text, long tag, engine::Layer* layer, int zOrder);
    ~HudLabelDataWrapper() override;

    const std::string& getText() const { return text_; }
    long getTag() const { return tag_; }
    engine::Layer* getLayer() const { return layer_; }
    int getZOrder() const { return zOrder_; }

private:
    HudLabelDataWrapper() = default;
    std::string text_;
    long tag_ = 0;
    engine::RefPtr<engine::Layer> layer_;
    int zOrder_ = 0;
};

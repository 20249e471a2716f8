#pragma once

#include <map>
#include <string>

#include "engine/Control.h"

namespace engine {

class Scale9Sprite;

// A button with a nine-slice background and a title per control state (a state without its own
// falls back to the normal one). Content size = the larger of the preferred size and the title's
// size plus twice the margins (12, 2 by default); the background is stretched to it and the
// title centred on it. Touch began refuses a touch outside the button, a disabled button and a
// button that (or one of whose ancestors) is invisible; otherwise it plays the click sound (when
// the sound is on), highlights the button, marks it pushed, sends TouchDown and claims the touch.
// Moves send drag inside/outside/enter/exit with the highlight following the finger; the release
// sends TouchUpInside or TouchUpOutside. While highlighted the button is zoomed to 1.1 when zoom
// on touch down is on (the default), and with shift-label on the title's centre moves to
// (1.03 w/2, 0.9 h/2).
class ControlButton : public Control, public ColorOpacityProtocol {
public:
    // An empty title and an empty background.
    static ControlButton* create();
    static ControlButton* create(Node* titleLabel, Scale9Sprite* background);
    // No title.
    static ControlButton* create(Scale9Sprite* background);
    ~ControlButton() override;
    bool init() override;
    virtual bool initWithLabelAndBackgroundSprite(Node* titleLabel, Scale9Sprite* background);

    void setTitleForState(const std::string& title, ControlState state);
    std::string getTitleForState(ControlState state) const;
    void setTitleColorForState(const Color3B& color, ControlState state);
    Color3B getTitleColorForState(ControlState state) const;
    // The title label shown now.
    Node* getTitleLabel() const;
    void setTitleLabelForState(Node* label, ControlState state);
    Node* getTitleLabelForState(ControlState state) const;
    void setBackgroundSpriteForState(Scale9Sprite* sprite, ControlState state);
    Scale9Sprite* getBackgroundSpriteForState(ControlState state) const;
    Scale9Sprite* getBackgroundSprite() const;

    void setZoomOnTouchDown(bool zoom) { zoomOnTouchDown_ = zoom; }
    bool getZoomOnTouchDown() const { return zoomOnTouchDown_; }
    void setShiftLabelOnTouchDown(bool shift);
    bool getShiftLabelOnTouchDown() const { return shiftLabel_; }
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    void setMargins(float horizontal, float vertical);
    float getHorizontalMargin() const { return marginH_; }
    float getVerticalMargin() const { return marginV_; }
    bool isPushed() const { return pushed_; }
    // While deferred, the setters only note that the button needs laying out; ending the deferral
    // lays it out once, as the last of those setters would have (a layout being read sets a dozen
    // properties in a row).
    void setLayoutDeferred(bool deferred);
    void enableSound(bool on) { soundEnabled_ = on; }
    bool soundEnabled() const { return soundEnabled_; }

    void setEnabled(bool enabled) override;
    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;

    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override { return color_; }
    void setOpacity(GLubyte opacity) override;
    GLubyte getOpacity() const override { return opacity_; }

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

protected:
    void needsLayout() override;

private:
    friend class ControlButtonLoader;

    // One slot per control state, in the order of the states' values (Normal, Highlighted,
    // Disabled, Selected); -1 for a value that is not one of them.
    static constexpr int kStates = 4;
    static int slotOf(ControlState state);

    // The layout reader's button: no default title label or background yet. The loader sets
    // what the document gives and adds the defaults create() makes only where the document gave
    // none (the background before a highlighted one, the label last), so the button ends as
    // create() and the same setters would have left it, without parts made only to be replaced.
    static ControlButton* createForLayout();
    void addDefaultBackground();
    void addDefaultTitleLabel();

    Node* labelFor(ControlState state) const;
    Scale9Sprite* backgroundFor(ControlState state) const;
    template <class T>
    bool putForState(RefPtr<T> (&nodes)[kStates], ControlState state, T* node, int z);

    std::string titles_[kStates];
    Color3B titleColors_[kStates];
    unsigned char titleSet_ = 0;                 // a bit per slot that has a title
    unsigned char titleColorSet_ = 0;            // a bit per slot that has a title colour
    RefPtr<Node> titleLabels_[kStates];          // children (null: none for that state)
    RefPtr<Scale9Sprite> backgrounds_[kStates];  // children (null: none for that state)
    Size preferredSize_;
    float marginH_ = 12, marginV_ = 2;
    float baseScaleX_ = 1, baseScaleY_ = 1;
    bool zoomOnTouchDown_ = true;
    bool shiftLabel_ = false;
    bool pushed_ = false;
    bool soundEnabled_ = true;
    bool zoomed_ = false;
    bool layingOut_ = false;
    bool layoutDeferred_ = false;
    bool layoutPending_ = false;
    bool defaultsMissing_ = false;  // made by createForLayout, defaults not all added yet
    bool colorSet_ = false;         // setColor was called: a default background made later takes it
    bool opacitySet_ = false;       // the same for setOpacity and the default parts
    Color3B color_;
    GLubyte opacity_ = 255;
};

}  // namespace engine

#pragma once

#include <string>

#include "UI/PopUpDelegate.h"
#include "engine/Layer.h"
#include "engine/RefPtr.h"
#include "engine/SpriteSheetUse.h"

namespace engine {
class Array;
class Dictionary;
class Sprite;
}  // namespace engine

class Button;
class Scale9Button;

// The base of every pop-up: a full-window colour layer (the backdrop, black at alpha 150 when
// dimmed) holding an empty sprite, `container`, at the box centre. Under the container: the
// nine-slice box (z 1, tag 1), the star decorations (z 2), the title (z 3), the close button
// (z 4) and `buttonLayer` (z 4, after the close button), which holds the buttons and the content.
//
// Touches: once shown, the pop-up is a targeted handler at -128 - priority that takes and
// swallows every touch, and hands each one on itself to every menu, control button, scroll view,
// switch and slider under the container that has touches enabled and accepts it. Moves, ends and
// cancels go to the controls of that touch that still have touches enabled; an end or a cancel
// forgets the touch.
//
// Closing: close() plays "Audio/Effects/closePopup", drops the backdrop at once, scales the whole
// pop-up out and then removes it and tells the delegate closeButtonPressed. The pop-up keeps
// itself alive through that step, so a parent that held the last reference does not free it
// under the delegate call. closeWithoutDelegate() ends with the removal only.
//
// The delegate is not retained. Main thread only.
class PopUpLayer : public engine::ColorLayer {
public:
    // The z-order under the parent; the touch priority is -128 - value.
    enum _PopUpZOrderPriority : int {
        kPopUpPriority20 = 20,
        kPopUpPriority30 = 30,
        kPopUpPriorityNormal = 100,
        kPopUpPriorityHigh = 150,
        kPopUpPriorityUpdate = 151,
    };
    static constexpr int kBoxTag = 1;
    static constexpr int kBaseTouchPriority = -128;

    // The standard pop-up: box at (50 %, 46 %), 0.9 x 0.84 of the window, default box, close
    // scale 1, default button 161 x 51, dimmed, button font size 25, box visible.
    static PopUpLayer* create(PopUpDelegate* delegate, engine::Layer* content, const char* titleText,
                              const char* buttonTitle);
    static PopUpLayer* create(PopUpDelegate* delegate, const engine::Rect& rect, engine::Layer* content,
                              const char* titleText, float closeScale, const char* buttonTitle,
                              const engine::Size& buttonSize, bool dim, float buttonFontSize, bool boxVisible);
    static PopUpLayer* create(PopUpDelegate* delegate, const engine::Rect& rect, const char* boxImage, float boxInset,
                              engine::Layer* content, const char* titleImage, const char* titleText, float closeScale,
                              const char* buttonTitle, const char* buttonFont, const engine::Size& buttonSize, bool dim,
                              bool titleIsFrame, float buttonFontSize, bool boxVisible);

    ~PopUpLayer() override;

    using engine::ColorLayer::init;
    // The default box image and inset, no title picture, no button font.
    virtual bool initWithInfo(PopUpDelegate* delegate, const engine::Rect& rect, engine::Layer* content,
                              const char* titleText, float closeScale, const char* buttonTitle,
                              const engine::Size& buttonSize, bool dim, float buttonFontSize, bool boxVisible);
    // `rect`: origin the box centre in per cent of the window, size the box in points. False when
    // the backdrop, the container, the box, the close button or a requested default button cannot
    // be made; a missing title picture or star frame is left out.
    virtual bool initWithInfo(PopUpDelegate* delegate, const engine::Rect& rect, const char* boxImage, float boxInset,
                              engine::Layer* content, const char* titleImage, const char* titleText, float closeScale,
                              const char* buttonTitle, const char* buttonFont, const engine::Size& buttonSize, bool dim,
                              bool titleIsFrame, float buttonFontSize, bool boxVisible);

    virtual void close();
    virtual void closeWithoutDelegate();
    // Adds the pop-up to `parent` at z-order `priority` (nothing for a null parent) and pops it in.
    virtual void show(engine::Node* parent, _PopUpZOrderPriority priority);
    void show(engine::Node* parent, int priority) { show(parent, static_cast<_PopUpZOrderPriority>(priority)); }
    virtual PopUpDelegate* getDelegate() const { return delegate_; }
    virtual void setDelegate(PopUpDelegate* delegate) { delegate_ = delegate; }
    // With a delegate, tells it; without one, removes the pop-up at once.
    virtual void buttonPressed();
    // With a delegate, tells it; without one, nothing.
    virtual void button2Pressed();

    Scale9Button* getButton() const { return button_; }
    Scale9Button* getButton2() const { return button2_; }
    // Replace the first (second) button: the old one is removed, `b` is bound to buttonPressed()
    // (button2Pressed()) on touch-up-inside and added to the button layer. Null changes nothing.
    void setButton(Scale9Button* b);
    void setButton2(Scale9Button* b);
    void setButtonPos(const engine::Point& position);
    // Removes every child of the button layer (buttons and content).
    void cleanupScreen();

    engine::Size getPopUpPreferredSize() const;
    void setPositionPercentage(const engine::Point& percent);
    engine::Point getPositionPercentage() const;
    engine::Point convertPointRelativeToPopUp(const engine::Point& point) const;
    int getPriority() const { return priority_; }

    engine::Sprite* getContainer() const { return container_; }
    engine::Layer* getButtonLayer() const { return buttonLayer_; }
    Button* getCloseButton() const { return closeButton_; }
    // The controls that took the touch of that id, or null.
    engine::Array* getTouchControls(long touchId) const;

    // Every descendant of `node`: its children in order, then each child's descendants in turn.
    static engine::Array* getAllChildren(engine::Node* node);

    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    void touchCancelled(engine::Touch* touch, engine::Event* event) override;

protected:
    PopUpLayer();

    // The yellow default button bound to `action` on touch-up-inside; null when it cannot be made.
    Scale9Button* createDefaultButton(const char* title, const engine::Size& size, const char* font,
                                      engine::ControlHandler action, float fontSize);
    // A subclass's inside from its layout document ("<name>Content.ccbi" as a rule), added to the
    // button layer at `zOrder` with `tag`; null when the document cannot be loaded.
    engine::Node* addContentFromCCB(const std::string& path, int zOrder = 2, int tag = 100);

    // End of the close animation: remove, then tell the delegate.
    void closed();
    void removedWithoutDelegate();
    void closeButtonTapped(engine::Object* sender);
    void buttonTapped(engine::Object* sender, unsigned event);
    void button2Tapped(engine::Object* sender, unsigned event);

    PopUpDelegate* delegate_ = nullptr;
    engine::Sprite* container_ = nullptr;   // a child
    Scale9Button* button_ = nullptr;        // a child of the button layer
    Scale9Button* button2_ = nullptr;       // a child of the button layer
    engine::Layer* buttonLayer_ = nullptr;  // a child of the container
    Button* closeButton_ = nullptr;         // a child of the container
    engine::RefPtr<engine::Dictionary> touchMap_;
    int priority_ = kPopUpPriorityNormal;

private:
    void buildElements(const engine::Size& box, const char* boxImage, float boxInset, engine::Layer* content,
                       const char* titleImage, const char* titleText, float closeScale, const char* buttonTitle,
                       const char* buttonFont, const engine::Size& buttonSize, bool titleIsFrame, float buttonFontSize,
                       bool boxVisible, bool& ok);
    void runCloseAnimation(engine::CallFuncHandler then);
    engine::SpriteSheetUse commonSheet_;
};

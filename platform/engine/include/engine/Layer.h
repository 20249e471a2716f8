#pragma once

#include "engine/BackKeyDispatcher.h"
#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

// A full-window node that can take touches and the back key. Touch registration happens on enter
// (and at once when enabled while running) and is removed on exit.
class Layer : public Node, public TouchHandler, public BackKeyHandler {
public:
    static Layer* create();
    ~Layer() override;
    // Content size = window, anchor (0.5, 0.5) ignored for placement.
    bool init() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Registers this layer with the touch dispatcher; the default is a targeted handler at
    // priority 0 that does not swallow. Override for another priority.
    virtual void registerWithTouchDispatcher();
    virtual void unregisterWithTouchDispatcher();

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

    void setBackKeyEnabled(bool enabled);
    bool isBackKeyEnabled() const { return backKeyEnabled_; }
    void keyBackClicked() override {}

    void onEnter() override;
    void onExit() override;

private:
    bool touchEnabled_ = false;
    bool backKeyEnabled_ = false;
};

// A layer filled with one colour. Colour and opacity are its own fill only.
class ColorLayer : public Layer, public ColorOpacityProtocol {
public:
    static ColorLayer* create();
    // The size of the window.
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setColor(const Color3B& color) override { color_ = color; }
    const Color3B& getColor() const override { return color_; }
    void setOpacity(GLubyte opacity) override { opacity_ = opacity; }
    GLubyte getOpacity() const override { return opacity_; }
    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

private:
    Color3B color_;
    GLubyte opacity_ = 255;
    BlendFunc blend_;
};

}  // namespace engine

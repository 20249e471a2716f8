/*
 * Gives a node touch and back-key input, and builds a coloured layer on top of it. The enabled
 * flags may change at any time, but the dispatchers are told at once only while the layer is
 * running; otherwise onEnter() registers what the flags ask for and onExit() takes it back.
 * ColorLayer's factories end in initWithColor(), which splits the colour and sets the size.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/TouchDispatcher.h"
#include "engine/standin/Create.h"

namespace engine {

Layer* Layer::create() {
    Layer* layer = new Layer();
    return createAutoreleased(layer, layer->init());
}

Layer::~Layer() {
    Director* d = Director::getInstance();
    // Done whatever the flags say, so that neither dispatcher keeps a pointer to a destroyed
    // layer.
    d->getTouchDispatcher()->removeHandler(this);
    d->getBackKeyDispatcher()->removeHandler(this);
}

bool Layer::init() {
    if (!Node::init()) return false;
    fillWindow();
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    // An unchanged flag must not register the layer a second time.
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    // The flag is stored before this return: onEnter() reads it and registers then.
    if (!running_) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        unregisterWithTouchDispatcher();
}

void Layer::registerWithTouchDispatcher() { Director::getInstance()->getTouchDispatcher()->addHandler(this, 0, false); }

void Layer::unregisterWithTouchDispatcher() { Director::getInstance()->getTouchDispatcher()->removeHandler(this); }

// Declines the touch; a subclass that wants it returns true here, as Menu does.
bool Layer::touchBegan(Touch*, Event*) { return false; }
void Layer::touchMoved(Touch*, Event*) {}
void Layer::touchEnded(Touch*, Event*) {}
void Layer::touchCancelled(Touch*, Event*) {}

void Layer::setBackKeyEnabled(bool enabled) {
    if (enabled == backKeyEnabled_) return;
    backKeyEnabled_ = enabled;
    if (!running_) return;
    if (enabled)
        Director::getInstance()->getBackKeyDispatcher()->addHandler(this);
    else
        Director::getInstance()->getBackKeyDispatcher()->removeHandler(this);
}

void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    if (backKeyEnabled_) Director::getInstance()->getBackKeyDispatcher()->addHandler(this);
    Node::onEnter();
}

void Layer::onExit() {
    if (touchEnabled_) unregisterWithTouchDispatcher();
    if (backKeyEnabled_) Director::getInstance()->getBackKeyDispatcher()->removeHandler(this);
    Node::onExit();
}

ColorLayer* ColorLayer::create() {
    ColorLayer* layer = new ColorLayer();
    return createAutoreleased(layer, layer->init());
}

ColorLayer* ColorLayer::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    ColorLayer* layer = new ColorLayer();
    return createAutoreleased(layer, layer->initWithColor(color, width, height));
}

bool ColorLayer::init() {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    // Calls Layer::init() by name, since plain init() would come back here without end. It also
    // fills the window, so the explicit size is set after it.
    if (!Layer::init()) return false;
    color_ = Color3B(color.r, color.g, color.b);
    opacity_ = color.a;
    // Weighs the source by its alpha and the background by the rest: alpha 0 leaves the background
    // as it is, 255 covers it.
    blend_ = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    setContentSize(Size(width, height));
    return true;
}

void ColorLayer::changeWidth(float width) { setContentSize(Size(width, contentSize_.height)); }

void ColorLayer::changeHeight(float height) { setContentSize(Size(contentSize_.width, height)); }

void ColorLayer::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

}  // namespace engine

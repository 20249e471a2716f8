/*
 * Draws the layer's children through a scissor rectangle in window pixels, so that water shows
 * only up to a line that moves with the water body. onEnter takes the rectangle's left, bottom and
 * width from the body's place and then lowers the body by its own height. After that, moving the
 * body raises the water, since visit derives the clip's height from the body's position at each
 * clipped draw.
 */
#include "BingoGame/PowerBoostWaterLayer.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Draw.h"
#include "engine/GLView.h"
#include "engine/ParticleSystem.h"

#include "App/PositionUtils.h"

namespace {

float viewScaleX() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    return view ? view->getScaleX() : 1;
}

float viewScaleY() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    return view ? view->getScaleY() : 1;
}

}  // namespace

engine::ParticleSystem* PowerBoostWaterLayer::getBubbleParticlesChild() const {
    // Null both when no child has the tag and when that child is not a particle system; the
    // callers test for it.
    return dynamic_cast<engine::ParticleSystem*>(getChildByTag(kBubblesTag));
}

void PowerBoostWaterLayer::startBubbles() {
    engine::ParticleSystem* bubbles = getBubbleParticlesChild();
    if (bubbles && !bubbles->isActive()) bubbles->resetSystem();
}

void PowerBoostWaterLayer::stopBubbles() {
    engine::ParticleSystem* bubbles = getBubbleParticlesChild();
    if (bubbles && bubbles->isActive()) bubbles->stopSystem();
}

void PowerBoostWaterLayer::setCropHeight(float height) {
    // The value lasts until the next clipped visit, which works out the height anew from the water
    // body.
    cropRect_.size.height = PositionUtils::getResolutionScale() * viewScaleY() * height;
}

void PowerBoostWaterLayer::adjustBubblesForMultResolution() {
    engine::ParticleSystem* p = getBubbleParticlesChild();
    if (!p) return;
    const float s = PositionUtils::getResolutionScale();
    p->setSpeed(p->getSpeed() * s);
    p->setSpeedVar(p->getSpeedVar() * s);
    p->setGravity(p->getGravity() * s);
    p->setPosVar(p->getPosVar() * s);
    p->setStartSize(p->getStartSize() * s);
    p->setStartSizeVar(p->getStartSizeVar() * s);
    p->setEndSize(p->getEndSize() * s);
    p->setEndSizeVar(p->getEndSizeVar() * s);
    p->setLife(p->getLife() * s);
}

void PowerBoostWaterLayer::onEnter() {
    engine::Layer::onEnter();
    if (!getParent()) return;
    adjustBubblesForMultResolution();
    engine::Node* body = getWaterMiddleChild();
    if (!body) return;
    // The body's position is in its parent's space, so the parent converts it. This must come
    // before the body is lowered below, or the clip would start one body height too low.
    const engine::Point at = body->getParent()->convertToWorldSpace(body->getPosition());
    cropRect_ = engine::Rect(at.x * viewScaleX(), at.y * viewScaleY(), body->getContentSize().width * viewScaleX(), 0);
    stopBubbles();
    body->setPositionY(-body->getContentSize().height);
}

void PowerBoostWaterLayer::visit() {
    engine::Node* body = getWaterMiddleChild();
    if (!clipEnabled_ || !body) {
        engine::Layer::visit();
        return;
    }
    // A body 100 high gives 10 units of clip at its empty place (y -100) and 70 at y -40, before
    // the view scale.
    cropRect_.size.height = (body->getPositionY() + 10 + body->getContentSize().height) * viewScaleY();
    engine::gl::enableScissor(std::floor(cropRect_.origin.x), std::floor(cropRect_.origin.y),
                              std::floor(cropRect_.size.width), std::floor(cropRect_.size.height));
    engine::Layer::visit();
    engine::gl::disableScissor();
}

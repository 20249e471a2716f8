/*
 * Keeps a log of draw entries for an off-screen target, and holds a flipped sprite of the
 * requested size as its child. begin() and end() push and pop the object as the director's render
 * target, while recordVisit() and recordDrawEntry() append to the log. Only clear() empties the
 * log, so a plain begin() adds to what earlier passes recorded.
 */
#include "engine/RenderTexture.h"

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/standin/Create.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    return createAutoreleased(rt, rt->initWithWidthAndHeight(width, height));
}

RenderTexture::~RenderTexture() {
    // Destroyed between begin() and end(), the object still has to be popped, or the director
    // would be left with a dead target.
    if (drawing_) Director::getInstance()->popRenderTarget(this);
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !Node::init()) return false;
    Texture* texture = Texture::createWithContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    sprite_ = Sprite::createWithTexture(texture);
    if (!sprite_) return false;
    sprite_->setFlipY(true);
    addChild(sprite_);
    return true;
}

void RenderTexture::begin() {
    if (drawing_) return;
    drawing_ = true;
    Director::getInstance()->pushRenderTarget(this);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    begin();
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    Director::getInstance()->popRenderTarget(this);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // The log restarts with this entry, but blendEquation_ carries over.
    log_.clear();
    DrawEntry e;
    e.kind = DrawEntry::Kind::Clear;
    e.fill = Color4F(r, g, b, a);
    log_.push_back(e);
}

std::vector<DrawEntry> RenderTexture::getVisits() const {
    std::vector<DrawEntry> visits;
    for (const DrawEntry& e : log_)
        if (e.kind == DrawEntry::Kind::Visit) visits.push_back(e);
    return visits;
}

void RenderTexture::recordVisit(Node* node) {
    DrawEntry e;
    e.kind = DrawEntry::Kind::Visit;
    e.node = node;
    e.position = node->getPosition();
    // With the anchor ignored, the node's position marks its local origin, so that point is
    // transformed instead of the anchor.
    const Point local = node->isIgnoreAnchorPointForPosition() ? Point() : node->getAnchorPointInPoints();
    e.worldPosition = node->getVisitTransform().apply(local);
    e.rotation = node->getRotation();
    e.scaleX = node->getScaleX();
    e.scaleY = node->getScaleY();
    e.visible = node->isVisible();
    if (auto* colored = dynamic_cast<ColorOpacityProtocol*>(node)) {
        e.color = colored->getColor();
        e.opacity = colored->getOpacity();
    }
    if (auto* blended = dynamic_cast<BlendProtocol*>(node)) e.blend = blended->getBlendFunc();
    e.blendEquation = blendEquation_;
    log_.push_back(e);
}

void RenderTexture::recordDrawEntry(const DrawEntry& entry) {
    // Stays in force for later visits: recordVisit() stamps it on each entry until another
    // equation arrives.
    if (entry.kind == DrawEntry::Kind::BlendEquation) blendEquation_ = entry.blendEquation;
    log_.push_back(entry);
}

}  // namespace engine

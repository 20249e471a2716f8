/*
 * Rehomes a bitmap label's glyph sprites in a batch and puts black copies of text pictures behind
 * labels. Both shadow overloads pick a parent and a texture, then share addShadow, which makes the
 * sprite and reports failure as false. Nothing is stored here, so a shadow made from a picture
 * does not follow later text changes.
 */
#include "UI/LabelUtils.h"

#include <vector>

#include "UI/LabelWithStroke.h"
#include "engine/BitmapLabel.h"
#include "engine/RefPtr.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

using engine::Point;
using engine::Sprite;

namespace {

bool addShadow(engine::Node* parent, engine::Texture* picture, float opacity, const Point& offset) {
    if (!parent || !picture) return false;
    Sprite* shadow = Sprite::createWithTexture(picture);
    if (!shadow) return false;
    shadow->setColor(engine::Color3B::BLACK);
    // Opacity is on the 0 to 255 scale and loses its fraction: 127.9 becomes 127. Values outside
    // that range have no defined conversion.
    shadow->setOpacity(static_cast<engine::GLubyte>(opacity));
    shadow->setAnchorPoint(Point(0, 0));
    shadow->setPosition(offset);
    parent->addChild(shadow, -1);
    return true;
}

}  // namespace

void LabelUtils::addBMLabelToBatchNode(engine::BitmapLabel* label, engine::SpriteBatchNode* batch, int zOrder) {
    if (!label || !batch) return;
    const engine::Size size = label->getContentSize();
    // The label's lower-left corner in its parent: a 100 x 40 label at (200, 100) gives (150, 80),
    // so a glyph at (5, 10) lands at (155, 90).
    const Point origin(label->getPositionX() - size.width / 2, label->getPositionY() - size.height / 2);
    std::vector<engine::RefPtr<engine::Node>> glyphs;
    for (unsigned i = 0; i < label->getChildrenCount(); ++i)
        glyphs.emplace_back(static_cast<engine::Node*>(label->getChildren()->objectAtIndex(i)));
    // Works from the copied list because removing children shrinks the label's own; the references
    // keep a glyph alive between its two parents.
    for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it) {
        engine::Node* glyph = *it;
        label->removeChild(glyph, false);
        glyph->setPosition(Point(glyph->getPositionX() + origin.x, glyph->getPositionY() + origin.y));
        batch->addChild(glyph, zOrder);
    }
}

bool LabelUtils::createShadowWithLabel(engine::Label* label, float opacity, const Point& offset) {
    if (!label) return false;
    return addShadow(label, label->getTexture(), opacity, offset);
}

bool LabelUtils::createShadowWithLabel(LabelWithStroke* label, float opacity, const Point& offset) {
    if (!label || label->getChildrenCount() == 0) return false;
    auto* stroke = dynamic_cast<engine::RenderTexture*>(label->getChildren()->objectAtIndex(0));
    if (!stroke || !stroke->getSprite()) return false;
    return addShadow(stroke->getSprite(), stroke->getSprite()->getTexture(), opacity, Point(offset.x, -offset.y));
}

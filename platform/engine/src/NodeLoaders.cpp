/*
 * Builds nodes from the entries of a JSON layout. Each loader works in two steps: createNode makes
 * a plain node, and applyProperties then fills it from the entry's properties. A derived
 * applyProperties calls its base first, casts the node to the class it serves, and returns or does
 * nothing more if the cast fails, so a node of another type still gets the common properties.
 * Apart from the position, an absent key generally leaves the node's own value alone. Images and
 * fonts that are named but fail to load are reported to the reader, and loading carries on without
 * them.
 */
#include <jansson.h>

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "CachedCast.h"
#include "LayoutSupport.h"
#include "engine/BitmapLabel.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/LayoutReader.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Scale9Sprite.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/standin/Create.h"

namespace engine {

namespace {

// Node::create passes the result of init() as the second argument; a loader has no such step, so
// success is passed outright.
template <class T>
T* makeLoader() {
    return createAutoreleased(new T(), true);
}

// "points", "scaled" or "percent" for one axis of a position (null: points).
float positionCoordinate(float value, const char* unit, float reference) {
    // Units are handled per axis. With a resolution scale of 2, a "scaled" 10 becomes 20; an
    // unknown unit falls through to plain points.
    if (!unit) return value;
    if (std::strcmp(unit, "scaled") == 0) return value * LayoutReader::getResolutionScale();
    // Truncation keeps the result on whole points and works toward zero: 50 percent of 375 is
    // 187.5 and gives 187, and -50 percent gives -187.
    if (std::strcmp(unit, "percent") == 0) return std::trunc(reference * value / 100);
    return value;
}

// Callers pass the label's present alignment as the fallback, so an unknown name in the document
// changes nothing.
TextAlignment alignmentOf(const std::string& name, TextAlignment fallback) {
    if (name == "left") return TextAlignment::Left;
    if (name == "center") return TextAlignment::Center;
    if (name == "right") return TextAlignment::Right;
    return fallback;
}

VerticalTextAlignment verticalAlignmentOf(const std::string& name, VerticalTextAlignment fallback) {
    if (name == "top") return VerticalTextAlignment::Top;
    if (name == "center") return VerticalTextAlignment::Center;
    if (name == "bottom") return VerticalTextAlignment::Bottom;
    return fallback;
}

// A nine-slice sprite from {"frame" | "file", "sheet", "capInsets"}; insets are relative to the
// picture's own rectangle.
Scale9Sprite* nineSliceOf(const LayoutProperties& picture, LayoutReader* reader) {
    SpriteFrame* frame = detail::readLayoutPicture(picture, reader);
    // Null tells the caller to leave its slot alone; this also covers a document without the
    // picture entry.
    if (!frame) return nullptr;
    Rect insets;
    // The insets are moved into the coordinates of the frame's rectangle: insets at (8, 8) in a
    // frame whose rectangle starts at (100, 40) start at (108, 48). Without "capInsets" the
    // default Rect is passed on unmoved.
    if (picture.getRect("capInsets", insets)) insets.origin = insets.origin + frame->getRect().origin;
    return Scale9Sprite::createWithSpriteFrame(frame, insets);
}

Sprite* spriteOf(const LayoutProperties& picture, LayoutReader* reader) {
    SpriteFrame* frame = detail::readLayoutPicture(picture, reader);
    return frame ? Sprite::createWithSpriteFrame(frame) : nullptr;
}

// A string for the values a loader only passes on: a font name or a text outgrows a string's own
// buffer, and one kept per thread spares a node an allocation each.
std::string& keptString() {
    // Callers on one thread share this string, so a value must be handed on before the next read
    // or the next call that uses it.
    thread_local std::string kept;
    // clear() would keep the buffer, so one very long text would hold its memory as long as the
    // thread lives. Swapping with an empty temporary frees it on the next call.
    if (kept.capacity() > 4096) std::string().swap(kept);
    return kept;
}

Sprite* spriteOfFile(const LayoutProperties& properties, const char* key, LayoutReader* reader) {
    std::string file;
    // An absent or empty name means no picture was wanted and is not reported; only a name that
    // fails to load is.
    if (!properties.getString(key, file) || file.empty()) return nullptr;
    Sprite* sprite = Sprite::create(file);
    if (!sprite) reader->reportMissing("image", file);
    return sprite;
}

}  // namespace

// --- NodeLoader: the base properties ---

NodeLoader* NodeLoader::create() { return makeLoader<NodeLoader>(); }

Node* NodeLoader::createNode(Node*, LayoutReader*) { return Node::create(); }

// Sets what every kind of node has. The setters run only for keys that are present, except for the
// position, which is always set.
void NodeLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader*) {
    int i = 0;
    bool b = false;
    float f = 0;
    Point point;
    if (p.getInt("tag", i)) node->setTag(i);
    if (p.getInt("z", i)) node->setZOrder(i);
    if (p.getPoint("anchor", point)) node->setAnchorPoint(point);
    if (p.getBool("ignoreAnchor", b)) node->ignoreAnchorPointForPosition(b);

    Point position;
    // The result is not checked: without the key the default Point goes through the same
    // conversion and is set.
    p.getPoint("position", position);
    const char* unitX = nullptr;
    const char* unitY = nullptr;
    // One string serves both axes, while an array such as ["percent", "points"] names them
    // separately. Any other form leaves both units null, which means points.
    const json_t* unit = p.value("positionUnit");
    if (unit && json_is_string(unit)) {
        // These pointers belong to the JSON value and are borrowed, so they must not be kept
        // beyond this call.
        unitX = unitY = json_string_value(unit);
    } else if (unit && json_is_array(unit) && json_array_size(unit) == 2 && json_is_string(json_array_get(unit, 0)) &&
               json_is_string(json_array_get(unit, 1))) {
        unitX = json_string_value(json_array_get(unit, 0));
        unitY = json_string_value(json_array_get(unit, 1));
    }
    // The size that percentages refer to, taken from the parent the node is meant for.
    const Size reference = detail::referenceSize(parent);
    node->setPosition(Point(positionCoordinate(position.x, unitX, reference.width),
                            positionCoordinate(position.y, unitY, reference.height)));

    float sx = 1, sy = 1;
    bool hasScale = false;
    // "scale" may be one number for both axes or a pair; the pair is tried only if no single
    // number can be read.
    if (p.getFloat("scale", f)) {
        sx = sy = f;
        hasScale = true;
    } else if (p.getPoint("scale", point)) {
        sx = point.x;
        sy = point.y;
        hasScale = true;
    }
    // Multiplies whatever was read above: 0.5 at a resolution scale of 2 gives 1. With no "scale"
    // key the factor starts from 1 and the result is 2.
    if (p.getBool("scaleWithResolution", b) && b) {
        sx *= LayoutReader::getResolutionScale();
        sy *= LayoutReader::getResolutionScale();
        hasScale = true;
    }
    // Without this flag, a node whose document gives no scale would be reset to 1 and lose any
    // scale it was created with.
    if (hasScale) {
        node->setScaleX(sx);
        node->setScaleY(sy);
    }
    if (p.getFloat("rotation", f)) node->setRotation(f);
    if (p.getBool("visible", b)) node->setVisible(b);

    // Most nodes set neither: the document is asked before the node's type.
    if (!p.has("color") && !p.has("opacity")) return;
    // A node without this interface gives null, and its "color" and "opacity" are ignored.
    if (auto* colored = detail::cachedCast<ColorOpacityProtocol>(node)) {
        Color3B color;
        if (p.getColor("color", color)) colored->setColor(color);
        // Clamped before narrowing: 300 becomes 255 and -5 becomes 0, where a bare cast to an
        // unsigned byte would turn 300 into 44.
        if (p.getInt("opacity", i)) colored->setOpacity(static_cast<GLubyte>(std::max(0, std::min(255, i))));
    }
}

// --- Layers ---

LayerLoader* LayerLoader::create() { return makeLoader<LayerLoader>(); }
Node* LayerLoader::createNode(Node*, LayoutReader*) { return Layer::create(); }

ColorLayerLoader* ColorLayerLoader::create() { return makeLoader<ColorLayerLoader>(); }
Node* ColorLayerLoader::createNode(Node*, LayoutReader*) { return ColorLayer::create(); }

void ColorLayerLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader* reader) {
    LayerLoader::applyProperties(node, parent, p, reader);
    auto* layer = dynamic_cast<ColorLayer*>(node);
    Color3B color;
    GLubyte alpha = 255;
    // The base loader has applied the colour already, but without its alpha. Here the alpha is
    // read as well and used as the opacity.
    if (layer && p.getColor("color", color, &alpha)) {
        layer->setColor(color);
        int opacity = 0;
        // An explicit "opacity", set by the base loader, wins over the colour's alpha; without
        // this test it would be overwritten.
        if (!p.getInt("opacity", opacity)) layer->setOpacity(alpha);
    }
}

// --- Sprites ---

SpriteLoader* SpriteLoader::create() { return makeLoader<SpriteLoader>(); }
Node* SpriteLoader::createNode(Node*, LayoutReader*) { return Sprite::create(); }

void SpriteLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader* reader) {
    NodeLoader::applyProperties(node, parent, p, reader);
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite) return;
    // With no usable picture the sprite stays as createNode made it, and the properties below
    // still apply.
    if (SpriteFrame* frame = detail::readLayoutPicture(p, reader)) sprite->setDisplayFrame(frame);
    bool b = false;
    if (p.getBool("flipX", b)) sprite->setFlipX(b);
    if (p.getBool("flipY", b)) sprite->setFlipY(b);
    float blend[2];
    // Both factors must be present and not negative, because converting a negative float to the
    // unsigned GLenum is undefined. A pair such as [1, 771] means GL_ONE and
    // GL_ONE_MINUS_SRC_ALPHA.
    if (p.getNumbers("blend", blend, 2) && blend[0] >= 0 && blend[1] >= 0)
        sprite->setBlendFunc(BlendFunc{static_cast<GLenum>(blend[0]), static_cast<GLenum>(blend[1])});
}

Scale9SpriteLoader* Scale9SpriteLoader::create() { return makeLoader<Scale9SpriteLoader>(); }
Node* Scale9SpriteLoader::createNode(Node*, LayoutReader*) { return Scale9Sprite::create(); }

void Scale9SpriteLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader* reader) {
    NodeLoader::applyProperties(node, parent, p, reader);
    auto* nine = dynamic_cast<Scale9Sprite*>(node);
    if (!nine) return;
    // The frame has to be set before the insets, which are offset by the texture rectangle it
    // brings.
    if (SpriteFrame* frame = detail::readLayoutPicture(p, reader)) nine->setSpriteFrame(frame);
    Rect insets;
    if (p.getRect("capInsets", insets)) {
        // The document counts insets from the picture's corner: (10, 10) with a texture rectangle
        // starting at (64, 32) becomes (74, 42).
        insets.origin = insets.origin + nine->getTextureRect().origin;
        nine->setCapInsets(insets);
    }
    Size preferred;
    if (detail::readLayoutSize(p, "preferredSize", parent, preferred)) nine->setPreferredSize(preferred);
}

// --- Labels ---

LabelLoader* LabelLoader::create() { return makeLoader<LabelLoader>(); }
Node* LabelLoader::createNode(Node*, LayoutReader*) { return Label::create(); }

void LabelLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader* reader) {
    NodeLoader::applyProperties(node, parent, p, reader);
    auto* label = dynamic_cast<Label*>(node);
    if (!label) return;
    // The picture is made once, after the setters below (each would make it again). Only for the
    // stock class: a game's label may look at its picture in setters of its own.
    const bool hold = typeid(*label) == typeid(Label);
    // From here to releasePicture there must be no early return, or the label would stay on hold.
    if (hold) label->holdPicture();
    // One buffer serves the font, alignment and text in turn; each value is passed to its setter
    // before the next read replaces it.
    std::string& s = keptString();
    float f = 0;
    bool b = false;
    Size dimensions;
    if (p.getString("font", s)) label->setFontName(s);
    // A negative size is ignored and leaves the label's own. The resolution factor is looked at
    // only together with a size: 12 at a scale of 2 gives 24.
    if (p.getFloat("fontSize", f) && f >= 0) {
        if (p.getBool("fontSizeWithResolution", b) && b) f *= LayoutReader::getResolutionScale();
        label->setFontSize(f);
    }
    if (p.getSize("dimensions", dimensions)) label->setDimensions(dimensions);
    if (p.getString("hAlign", s)) label->setHorizontalAlignment(alignmentOf(s, label->getHorizontalAlignment()));
    if (p.getString("vAlign", s)) label->setVerticalAlignment(verticalAlignmentOf(s, label->getVerticalAlignment()));
    if (p.getString("text", s)) label->setString(s);
    if (hold) label->releasePicture();
}

BitmapLabelLoader* BitmapLabelLoader::create() { return makeLoader<BitmapLabelLoader>(); }
Node* BitmapLabelLoader::createNode(Node*, LayoutReader*) { return BitmapLabel::create(); }

void BitmapLabelLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader* reader) {
    NodeLoader::applyProperties(node, parent, p, reader);
    auto* label = dynamic_cast<BitmapLabel*>(node);
    if (!label) return;
    std::string& s = keptString();
    float f = 0;
    if (p.getString("align", s)) label->setAlignment(alignmentOf(s, label->getAlignment()));
    if (p.getFloat("width", f)) label->setWidth(f);
    if (p.getString("text", s)) label->setString(s);
    // The && stops at an absent key, so a report is made only when a font was named and could not
    // be set.
    if (p.getString("fnt", s) && !label->setFntFile(s)) reader->reportMissing("font", s);
}

// --- Menus ---

MenuLoader* MenuLoader::create() { return makeLoader<MenuLoader>(); }
Node* MenuLoader::createNode(Node*, LayoutReader*) { return Menu::create(); }

void MenuLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader* reader) {
    LayerLoader::applyProperties(node, parent, p, reader);
    bool b = false;
    if (auto* menu = dynamic_cast<Menu*>(node))
        if (p.getBool("enabled", b)) menu->setEnabled(b);
}

MenuItemImageLoader* MenuItemImageLoader::create() { return makeLoader<MenuItemImageLoader>(); }
// Made without pictures; applyProperties supplies those the document names.
Node* MenuItemImageLoader::createNode(Node*, LayoutReader*) { return construct<MenuItemImage>(); }

void MenuItemImageLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader* reader) {
    NodeLoader::applyProperties(node, parent, p, reader);
    // The cast asks for MenuItemSprite, whose setters are all that is used here, so the code is
    // not tied to the exact class createNode makes.
    auto* item = dynamic_cast<MenuItemSprite*>(node);
    if (!item) return;
    // The three states are independent: one that is absent or fails to load leaves its slot as it
    // was and does not stop the others.
    if (Sprite* s = spriteOfFile(p, "normal", reader)) item->setNormalImage(s);
    if (Sprite* s = spriteOfFile(p, "selected", reader)) item->setSelectedImage(s);
    if (Sprite* s = spriteOfFile(p, "disabled", reader)) item->setDisabledImage(s);
    bool b = false;
    if (p.getBool("enabled", b)) item->setEnabled(b);
}

MenuItemSpriteLoader* MenuItemSpriteLoader::create() { return makeLoader<MenuItemSpriteLoader>(); }
Node* MenuItemSpriteLoader::createNode(Node*, LayoutReader*) { return construct<MenuItemSprite>(); }

void MenuItemSpriteLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader* reader) {
    NodeLoader::applyProperties(node, parent, p, reader);
    auto* item = dynamic_cast<MenuItemSprite*>(node);
    if (!item) return;
    // Each has() counts as 0 or 1, so an item without children whose document gives "normal" and
    // "selected" reserves two places and the array need not grow in between.
    item->getChildren()->reserve(item->getChildrenCount() + p.has("normal") + p.has("selected") + p.has("disabled"));
    // Here the entries are nested picture objects, read like any layout picture, whereas
    // MenuItemImageLoader expects plain file names under the same keys.
    if (Sprite* s = spriteOf(p.object("normal"), reader)) item->setNormalImage(s);
    if (Sprite* s = spriteOf(p.object("selected"), reader)) item->setSelectedImage(s);
    if (Sprite* s = spriteOf(p.object("disabled"), reader)) item->setDisabledImage(s);
    bool b = false;
    if (p.getBool("enabled", b)) item->setEnabled(b);
}

// --- Control button ---

ControlButtonLoader* ControlButtonLoader::create() { return makeLoader<ControlButtonLoader>(); }
Node* ControlButtonLoader::createNode(Node*, LayoutReader*) {
    // The parts come from the document; applyProperties adds create()'s defaults for the rest.
    // A game's loader made from this one keeps create(), whatever it overrides.
    if (typeid(*this) == typeid(ControlButtonLoader)) return ControlButton::createForLayout();
    return ControlButton::create();
}

void ControlButtonLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader* reader) {
    NodeLoader::applyProperties(node, parent, p, reader);
    auto* button = dynamic_cast<ControlButton*>(node);
    if (!button) return;
    // Laid out once, when every property below is in.
    button->setLayoutDeferred(true);
    // A title label and a background, made or given, and perhaps a highlighted background.
    button->getChildren()->reserve(2 + p.has("backgroundHighlighted"));
    // Read first because either kind of label below is created with this text; it is empty if the
    // document has no title.
    std::string title = p.stringOr("title", "");
    if (p.stringOr("titleKind", "ttf") == "bmfont") {
        std::string fnt;
        // "bmfont" without a "titleFnt" makes no label here, and neither does a font that fails to
        // load; both are left to addDefaultTitleLabel further down.
        if (p.getString("titleFnt", fnt)) {
            if (BitmapLabel* label = BitmapLabel::create(title, fnt))
                button->setTitleLabelForState(label, ControlState::Normal);
            else
                reader->reportMissing("font", fnt);
        }
    } else if (p.has("titleFont") || p.has("titleFontSize")) {
        // Giving either the font or the size is enough to get a label of its own; the other falls
        // back to Arial or 12.
        const std::string font = p.stringOr("titleFont", "Arial");
        const float size = p.floatOr("titleFontSize", 12);
        if (Label* label = Label::create(title.c_str(), font.c_str(), size))
            button->setTitleLabelForState(label, ControlState::Normal);
    }
    // Tests for the key rather than for a non-empty text, so a title given as "" is still set.
    if (p.has("title")) button->setTitleForState(title, ControlState::Normal);
    Color3B color;
    if (p.getColor("titleColor", color)) button->setTitleColorForState(color, ControlState::Normal);
    if (Scale9Sprite* background = nineSliceOf(p.object("background"), reader))
        button->setBackgroundSpriteForState(background, ControlState::Normal);
    // Comes after the document's normal background has had its turn, so that the default is needed
    // only where none was given.
    button->addDefaultBackground();
    if (Scale9Sprite* background = nineSliceOf(p.object("backgroundHighlighted"), reader))
        button->setBackgroundSpriteForState(background, ControlState::Highlighted);
    Size preferred;
    if (detail::readLayoutSize(p, "preferredSize", parent, preferred)) button->setPreferredSize(preferred);
    Point margins;
    if (p.getPoint("margins", margins)) button->setMargins(margins.x, margins.y);
    bool b = false;
    if (p.getBool("zoomOnTouchDown", b)) button->setZoomOnTouchDown(b);
    if (p.getBool("enabled", b)) button->setEnabled(b);
    // Left until the document's label and title are in, for the same reason as the default
    // background.
    button->addDefaultTitleLabel();
    // Ends the deferral begun above. A return added between the two calls would leave the button
    // without its layout.
    button->setLayoutDeferred(false);
}

// --- Scroll view ---

ScrollViewLoader* ScrollViewLoader::create() { return makeLoader<ScrollViewLoader>(); }
Node* ScrollViewLoader::createNode(Node*, LayoutReader*) { return ScrollView::create(); }

void ScrollViewLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader* reader) {
    LayerLoader::applyProperties(node, parent, p, reader);
    auto* view = dynamic_cast<ScrollView*>(node);
    if (!view) return;
    Size size;
    if (detail::readLayoutSize(p, "viewSize", parent, size)) view->setViewSize(size);
    // "contentSize" sizes the container that scrolls, not the view; the visible part comes from
    // "viewSize". The shared variable is passed on only after a successful read.
    if (detail::readLayoutSize(p, "contentSize", parent, size)) view->setContainerSize(size);
    std::string direction;
    // An unknown word matches none of the three tests and leaves the direction as it was.
    if (p.getString("direction", direction)) {
        if (direction == "horizontal") view->setDirection(ScrollDirection::Horizontal);
        if (direction == "vertical") view->setDirection(ScrollDirection::Vertical);
        if (direction == "both") view->setDirection(ScrollDirection::Both);
    }
    bool b = false;
    if (p.getBool("bounce", b)) view->setBounceable(b);
    if (p.getBool("clipping", b)) view->setClippingToBounds(b);
}

// --- Particles ---

ParticleSystemLoader* ParticleSystemLoader::create() { return makeLoader<ParticleSystemLoader>(); }
Node* ParticleSystemLoader::createNode(Node*, LayoutReader*) { return ParticleSystem::create(); }

void ParticleSystemLoader::applyProperties(Node* node, Node* parent, const LayoutProperties& p, LayoutReader* reader) {
    NodeLoader::applyProperties(node, parent, p, reader);
    auto* ps = dynamic_cast<ParticleSystem*>(node);
    if (!ps) return;
    std::string s;
    int n = 0;
    bool b = false;
    Point point;
    Color4F color;
    // A texture that cannot be loaded is reported, and the system keeps the one it had.
    if (p.getString("texture", s)) {
        if (Texture* texture = TextureCache::getInstance()->addImage(s))
            ps->setTexture(texture);
        else
            reader->reportMissing("image", s);
    }
    // The sign is checked before the cast, since -1 as a 32-bit unsigned would ask for 4294967295
    // particles.
    if (p.getInt("totalParticles", n) && n >= 0) ps->setTotalParticles(static_cast<unsigned>(n));
    // Any word other than "radius" selects gravity mode, while an absent key leaves the mode
    // alone.
    if (p.getString("mode", s))
        ps->setEmitterMode(s == "radius" ? ParticleSystem::Mode::Radius : ParticleSystem::Mode::Gravity);
    // Pairs a document key with the setter it feeds, so a further float property needs just one
    // more row. The setter must take a single float and return nothing to fit the pointer type.
    struct FloatField {
        const char* key;
        void (ParticleSystem::*set)(float);
    };
    static const FloatField floats[] = {
        {"duration", &ParticleSystem::setDuration},
        {"emissionRate", &ParticleSystem::setEmissionRate},
        {"life", &ParticleSystem::setLife},
        {"lifeVar", &ParticleSystem::setLifeVar},
        {"speed", &ParticleSystem::setSpeed},
        {"speedVar", &ParticleSystem::setSpeedVar},
        {"angle", &ParticleSystem::setAngle},
        {"angleVar", &ParticleSystem::setAngleVar},
        {"startSize", &ParticleSystem::setStartSize},
        {"startSizeVar", &ParticleSystem::setStartSizeVar},
        {"endSize", &ParticleSystem::setEndSize},
        {"endSizeVar", &ParticleSystem::setEndSizeVar},
        {"startSpin", &ParticleSystem::setStartSpin},
        {"startSpinVar", &ParticleSystem::setStartSpinVar},
        {"endSpin", &ParticleSystem::setEndSpin},
        {"endSpinVar", &ParticleSystem::setEndSpinVar},
        {"radialAccel", &ParticleSystem::setRadialAccel},
        {"radialAccelVar", &ParticleSystem::setRadialAccelVar},
        {"tangentialAccel", &ParticleSystem::setTangentialAccel},
        {"tangentialAccelVar", &ParticleSystem::setTangentialAccelVar},
        {"startRadius", &ParticleSystem::setStartRadius},
        {"startRadiusVar", &ParticleSystem::setStartRadiusVar},
        {"endRadius", &ParticleSystem::setEndRadius},
        {"endRadiusVar", &ParticleSystem::setEndRadiusVar},
        {"rotatePerSecond", &ParticleSystem::setRotatePerSecond},
        {"rotatePerSecondVar", &ParticleSystem::setRotatePerSecondVar},
    };
    float f = 0;
    // Each row is tried on its own: a document with only "life": 2 leads to one call, setLife(2),
    // and the other values stay. f is reused but never passed on after a failed read.
    for (const FloatField& field : floats)
        if (p.getFloat(field.key, f)) (ps->*field.set)(f);
    if (p.getPoint("gravity", point)) ps->setGravity(point);
    if (p.getPoint("posVar", point)) ps->setPosVar(point);
    // A second table type is needed because these setters take a Color4F, which the float member
    // pointer cannot hold.
    struct ColorField {
        const char* key;
        void (ParticleSystem::*set)(Color4F);
    };
    static const ColorField colors[] = {{"startColor", &ParticleSystem::setStartColor},
                                        {"startColorVar", &ParticleSystem::setStartColorVar},
                                        {"endColor", &ParticleSystem::setEndColor},
                                        {"endColorVar", &ParticleSystem::setEndColorVar}};
    for (const ColorField& field : colors)
        if (p.getColor4F(field.key, color)) (ps->*field.set)(color);
    if (p.getBool("blendAdditive", b)) ps->setBlendAdditive(b);
    if (p.getBool("autoRemoveOnFinish", b)) ps->setAutoRemoveOnFinish(b);
}

}  // namespace engine

/*
 * Shows a screen-blocking notice with bouncing letters, either as a separate object or as one
 * shared instance that callers claim by tag. For the shared one, a show request either takes the
 * notice or waits in gShared, and hiding the current tag hands the notice to the next usable
 * request. Each handover detaches the notice, sets the text and then calls show, in that order,
 * since setString makes a new label and show starts its letters. Nothing stays queued while no
 * request is showing.
 */
#include "UI/HudLabel.h"

#include <deque>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "engine/Actions.h"
#include "engine/BitmapLabel.h"
#include "engine/Dictionary.h"
#include "engine/Director.h"
#include "engine/Singleton.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TouchDispatcher.h"

using engine::Point;
using engine::Size;

namespace {

const char* const kHostessFrame = "smallHostess.png";
const char* const kSharedText = "Connecting∙∙∙";
constexpr int kBaseTouchPriority = -128;

// The shared notice and its queue: requests by tag, and the order of the tags (a tag may stand
// in it more than once; one whose request was dropped is skipped when reached).
struct SharedNotice {
    // Each tag in queued has at least one entry in order, while order may hold tags that are no
    // longer queued. currentTag has a meaning only while showing is true.
    engine::RefPtr<HudLabel> label;
    engine::RefPtr<engine::Dictionary> queued = engine::Dictionary::create();
    std::deque<long> order;
    bool showing = false;
    long currentTag = 0;
};

engine::Singleton<SharedNotice> gShared("HudLabel shared notice");

// The shared state with its notice; null (nothing to do) while the notice cannot be made.
SharedNotice* sharedWithLabel() {
    SharedNotice* shared = gShared.get();
    if (!shared->label) shared->label = HudLabel::create(kSharedText);
    return shared->label ? shared : nullptr;
}

}  // namespace

// --- One notice ---

HudLabel::HudLabel() { commonSheet_.hold(assets::kCommonSheet); }

HudLabel::~HudLabel() = default;

HudLabel* HudLabel::create(const char* text) { return created(new HudLabel(), &HudLabel::initWithString, text); }

engine::BitmapLabel* HudLabel::makeLabel(const char* text) const {
    return text ? engine::BitmapLabel::create(text, assets::kGrobold32PinkFont, 0, engine::TextAlignment::Center,
                                              Point())
                : nullptr;
}

bool HudLabel::initWithString(const char* text) {
    if (!text || !Layer::init()) return false;
    label_ = makeLabel(text);
    holder_ = engine::Sprite::create(assets::kEmptyPicture);
    hostess_ = engine::Sprite::createWithSpriteFrameName(kHostessFrame);
    // All three parts are checked before the first is added, so a failed init leaves no partly
    // filled layer.
    if (!label_ || !holder_ || !hostess_) return false;

    setTouchEnabled(true);
    const Size win = engine::Director::getInstance()->getWinSize();
    addChild(engine::ColorLayer::create(engine::Color4B(0, 0, 0, 170), win.width, win.height), 0);
    holder_->setPosition(Point(win.width / 2, win.height / 2));
    addChild(holder_);
    holder_->addChild(hostess_);
    hostess_->addChild(label_);
    placeHostessAndLabel();
    return true;
}

void HudLabel::placeHostessAndLabel() {
    const Size hostess = hostess_->getContentSize();
    const float textWidth = label_->getContentSize().width;
    hostess_->setAnchorPoint(Point(0, 0.5f));
    // The text counts with 0.8 of its unscaled width. A hostess 100 wide and a text 200 wide give
    // x = -(100 + 160) / 2 = -130, and the text starts 80 to the right of her left edge.
    hostess_->setPosition(Point(-(hostess.width + 0.8f * textWidth) / 2, 20));
    label_->setAnchorPoint(Point(0, 0));
    label_->setPosition(Point(0.8f * hostess.width, 0.2f * hostess.height));
    label_->setScale(0.75f);
}

void HudLabel::setString(const char* text) {
    if (!label_ || !holder_) return;
    // The replacement is made before the old label goes, so a null text or a missing font leaves
    // the current text in place. The new letters stand still until show starts their wave.
    engine::BitmapLabel* fresh = makeLabel(text);
    if (!fresh) return;
    holder_->setScale(1);
    label_->removeFromParentAndCleanup(true);
    label_ = fresh;
    hostess_->addChild(label_);
    placeHostessAndLabel();
}

std::string HudLabel::getString() const { return label_ ? label_->getString() : ""; }

void HudLabel::show(engine::Layer* layer, float delay, bool immediately, int zOrder) {
    if (!layer) return;
    // Set before addChild, because registerWithTouchDispatcher works out the touch priority from
    // it: z-order 100 gives -228.
    zOrder_ = zOrder;
    layer->addChild(this, zOrder);
    // A scale-out left from an earlier hide would end in removeSelf and take the notice away
    // again.
    holder_->stopAllActions();
    label_->stopAllActions();
    if (immediately) {
        label_->setVisible(true);
    } else {
        // Only the text waits for the delay; the backdrop and the hostess are there from the
        // start.
        label_->setVisible(false);
        label_->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create(), nullptr));
    }
    startLetterWave();
}

// Glyph k starts after 0.1 k s an endless bounce: its height to 1.3 and back in 0.1 s each, then
// a rest of 0.3 + 0.1 n s for n glyphs.
void HudLabel::startLetterWave() {
    engine::Array* glyphs = label_->getChildren();
    const unsigned n = glyphs->count();
    for (unsigned k = 0; k < n; ++k) {
        auto* glyph = static_cast<engine::Node*>(glyphs->objectAtIndex(k));
        // The same label can be shown again in the middle of a bounce, so the old action and its
        // stretch are cleared first.
        glyph->stopAllActions();
        glyph->setScaleY(1);
        if (k == 0) {
            startBounce(glyph);
            continue;
        }
        glyph->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.1f * static_cast<float>(k)),
            engine::CallFuncN::create(this, engine::handler(&HudLabel::startBounce)), nullptr));
    }
}

void HudLabel::startBounce(engine::Node* glyph) {
    // The rest grows with the number of letters so that one wave ends before the next begins. With
    // 5 glyphs the last one starts at 0.4 s and is down at 0.6 s, and the first bounces again at
    // 1.0 s.
    const unsigned n = glyph->getParent() ? glyph->getParent()->getChildrenCount() : 1;
    glyph->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.1f, 1, 1.3f), engine::ScaleTo::create(0.1f, 1, 1),
                                 engine::DelayTime::create(0.3f + 0.1f * static_cast<float>(n)), nullptr)));
}

void HudLabel::hide(bool immediately) {
    if (immediately) {
        // The parent may hold the last reference, so the guard keeps this object alive until the
        // call is over.
        engine::KeepAlive guard(this);
        removeFromParentAndCleanup(true);
        return;
    }
    // The actions run on the holder alone, so the backdrop stays at full size until removeSelf
    // takes the whole layer off 0.2 s later.
    holder_->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.2f), engine::ScaleTo::create(0.1f, 0),
                                                engine::CallFunc::create(this, engine::handler(&HudLabel::removeSelf)),
                                                nullptr));
}

void HudLabel::removeSelf() {
    engine::KeepAlive guard(this);
    removeFromParentAndCleanup(true);
}

void HudLabel::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addHandler(this, kBaseTouchPriority - zOrder_, true);
}

bool HudLabel::touchBegan(engine::Touch*, engine::Event*) { return true; }

// --- The shared notice ---

HudLabel* HudLabel::sharedLabel() {
    SharedNotice* shared = sharedWithLabel();
    return shared ? shared->label.get() : nullptr;
}

void HudLabel::showGlobalLabelByTag(const char* text, engine::Layer* layer, long tag, float delay, int zOrder) {
    if (!text || !layer) return;
    SharedNotice* shared = sharedWithLabel();
    if (!shared) return;
    // A tag that is already waiting keeps its first text, layer and place in the queue.
    if (shared->queued->objectForKey(static_cast<int64_t>(tag))) return;
    if (!shared->showing) {
        HudLabel* notice = shared->label;
        notice->setString(text);
        shared->currentTag = tag;
        shared->showing = true;
        // The notice can still have a parent here, as an animated hide clears showing at once but
        // detaches only after its scale-out.
        notice->removeFromParentAndCleanup(true);
        notice->show(layer, delay, false, zOrder);
    } else if (shared->currentTag != tag) {
        // The delay is not kept, since a queued request appears at once when its turn comes.
        shared->queued->setObject(HudLabelDataWrapper::create(text, tag, layer, zOrder), static_cast<int64_t>(tag));
        shared->order.push_back(tag);
    }
}

void HudLabel::hideGlobalLabelByTag(long tag, bool immediately) {
    SharedNotice* shared = sharedWithLabel();
    if (!shared) return;
    HudLabel* notice = shared->label;
    if (shared->showing && shared->currentTag == tag) {
        // The next request whose layer is still on the screen; the others are dropped.
        engine::RefPtr<HudLabelDataWrapper> next;
        // Leftover tags are popped and skipped. If A and B wait, A is dropped and then queued
        // again, order holds A, B, A: the first A finds the new request, so A regains its old
        // place, and the last A later finds nothing unless A is queued once more.
        while (!next && shared->queued->count() > 0 && !shared->order.empty()) {
            const long candidate = shared->order.front();
            shared->order.pop_front();
            // This reference keeps the request, and with it the layer, alive once the dictionary
            // lets go of it below.
            engine::RefPtr<HudLabelDataWrapper> request =
                static_cast<HudLabelDataWrapper*>(shared->queued->objectForKey(static_cast<int64_t>(candidate)));
            if (!request) continue;
            shared->queued->removeObjectForKey(static_cast<int64_t>(candidate));
            if (request->getLayer()->isRunning()) next = request;
        }
        if (next) {
            notice->removeFromParentAndCleanup(true);
            notice->setString(next->getText().c_str());
            shared->currentTag = next->getTag();
            notice->show(next->getLayer(), 0, true, next->getZOrder());
        } else {
            notice->hide(immediately);
            shared->showing = false;
        }
    }
    // Matters for a tag that was still waiting; its entry in order stays behind and is skipped
    // later. The tag just hidden is not in the dictionary, because a request leaves it before
    // being shown.
    shared->queued->removeObjectForKey(static_cast<int64_t>(tag));
}

bool HudLabel::isGlobalLabelShowing() {
    SharedNotice* shared = gShared.peek();
    return shared && shared->showing;
}

// The text outlasts a hide: the last one set is returned even when nothing is showing, and an
// empty string when no label has been made.
std::string HudLabel::getGlobalLabelString() {
    SharedNotice* shared = gShared.peek();
    return shared && shared->label ? shared->label->getString() : "";
}

long HudLabel::getGlobalLabelTag() {
    SharedNotice* shared = gShared.peek();
    return shared && shared->showing ? shared->currentTag : 0;
}

unsigned HudLabel::getGlobalQueueCount() {
    SharedNotice* shared = gShared.peek();
    return shared ? shared->queued->count() : 0;
}

void HudLabel::purgeSharedLabel() { gShared.destroy(); }

// --- Queued request ---

HudLabelDataWrapper* HudLabelDataWrapper::create(const char* text, long tag, engine::Layer* layer, int zOrder) {
    auto* request = created(new HudLabelDataWrapper());
    // The text is copied, so the caller's buffer need not last until the request's turn.
    request->text_ = text ? text : "";
    request->tag_ = tag;
    request->layer_ = layer;
    request->zOrder_ = zOrder;
    return request;
}

HudLabelDataWrapper::~HudLabelDataWrapper() {
    // Given up through the pool, so a layer only the request kept does not go in mid-call.
    if (layer_) layer_.detach()->autorelease();
}

/*
 * Maintains the scene tree: a node's children lie in an array sorted by z order, and parent_ leads
 * back up. A child added to a running node enters at once, otherwise it enters when its parent
 * does, and removal runs the exit calls first. Transform setters store their value and mark the
 * local matrix dirty; it is rebuilt when next asked for, and world matrices are multiplied up the
 * parent chain. Timers and actions are kept by the Director's scheduler and action manager under
 * the node as target. visit() draws a node between its negative and its other children.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/standin/Create.h"
#include "engine/standin/Log.h"

namespace engine {

namespace {
// The world transform of the node whose children are being visited.
const AffineTransform* visitParentTransform = nullptr;
constexpr float kPi = 3.14159265358979323846f;

// Stands for "no such point". Ordered comparisons with NaN are false, so a bounds test written
// with them fails for it.
Point nowhere() { return Point(std::nanf(""), std::nanf("")); }
}  // namespace

Node* Node::create() {
    Node* node = new Node();
    return createAutoreleased(node, node->init());
}

Node::Node() : children_(RefPtr<Array>::adopt(new Array())) {}

// A child retained elsewhere outlives this node, so its link back is cleared rather than left
// dangling.
Node::~Node() {
    Director* director = Director::getInstance();
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);
    for (Object* o : *children_) static_cast<Node*>(o)->parent_ = nullptr;
}

bool Node::init() { return true; }

// The size may come last because setContentSize works the anchor out again: a 480 x 320 window
// gives an anchor of (240, 160) points.
void Node::fillWindow() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Point(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

// --- Children ---

void Node::addChild(Node* child) {
    if (child) addChild(child, child->zOrder_, child->tag_);
}

void Node::addChild(Node* child, int zOrder) {
    if (child) addChild(child, zOrder, child->tag_);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        log(LogLevel::Warning, "Node: null child not added");
        return;
    }
    if (child->parent_ || child == this) {
        log(LogLevel::Warning, "Node: a child that already has a parent was not added again");
        return;
    }
    child->tag_ = tag;
    insertChild(child, zOrder);
    child->parent_ = this;
    // The child is linked both ways by now, so its enter callbacks can use the parent. If this
    // node is not running, its own onEnter brings the child in later.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Keeps children_ sorted by z order, which the binary search here and the early break in visit()
// both rely on. upper_bound lands behind equal values: with -1, 0, 0, 2 present, a new 0 goes to
// index 3 and is drawn after the older zeros.
void Node::insertChild(Node* child, int zOrder) {
    child->zOrder_ = zOrder;
    child->orderOfArrival_ = Director::getInstance()->nextOrderOfArrival();
    const auto& items = children_->data();
    auto pos = std::upper_bound(items.begin(), items.end(), zOrder,
                                [](int z, Object* o) { return z < static_cast<Node*>(o)->zOrder_; });
    children_->insertObject(child, static_cast<unsigned>(pos - items.begin()));
}

// Searches direct children in z order, so among duplicate tags the lowest one drawn wins.
Node* Node::getChildByTag(int tag) const {
    for (Object* o : *children_)
        if (static_cast<Node*>(o)->tag_ == tag) return static_cast<Node*>(o);
    return nullptr;
}

void Node::detachChild(Node* child, bool cleanup) {
    // The child is still used after callbacks and after leaving the array, either of which may
    // give up a reference to it.
    KeepAlive keep(child);
    if (child->running_ && !child->exiting_) {
        // If an exit callback removes the child again, the nested call skips this block, detaches
        // the child, and the parent check below then finds nothing left to do.
        child->exiting_ = true;
        child->onExitTransitionDidStart();
        child->onExit();
        child->exiting_ = false;
    }
    // Without cleanup the child keeps its timers and actions, merely paused by onExit, and they
    // resume if it is added again.
    if (cleanup) child->cleanup();
    // The exit calls may have removed it already.
    if (child->parent_ == this) {
        child->parent_ = nullptr;
        children_->removeObject(child);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Works on a copy because exit callbacks may change children_; the parent test passes over
    // children that were removed or moved meanwhile.
    for (const RefPtr<Node>& child : childrenSnapshot())
        if (child->parent_ == this) detachChild(child, cleanup);
}

// Moves the child within the array without exit or enter calls. Even with an unchanged z order it
// gets a new arrival number and goes behind its equals.
void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    KeepAlive keep(child);
    children_->removeObject(child);
    insertChild(child, zOrder);
}

std::vector<RefPtr<Node>> Node::childrenSnapshot() const { return retainedSnapshot<Node>(*children_); }

void Node::setUserObject(Object* object) { userObject_ = object; }

// --- Transform ---

void Node::setPosition(const Point& position) {
    position_ = position;
    transformDirty_ = true;
}

// anchor_ is a fraction of the size and anchorInPoints_ its product: 200 x 100 with (0.5, 0.5)
// gives (100, 50). setContentSize renews the same product, so the two agree whichever is set last.
void Node::setAnchorPoint(const Point& anchor) {
    anchor_ = anchor;
    anchorInPoints_ = Point(contentSize_.width * anchor.x, contentSize_.height * anchor.y);
    transformDirty_ = true;
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    anchorInPoints_ = Point(size.width * anchor_.x, size.height * anchor_.y);
    transformDirty_ = true;
}

void Node::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    transformDirty_ = true;
}

void Node::setScaleX(float scale) {
    scaleX_ = scale;
    transformDirty_ = true;
}

void Node::setScaleY(float scale) {
    scaleY_ = scale;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

// Under a parent the node has to change its place in the sorted array; without one the value waits
// for addChild(child), which reads it.
void Node::setZOrder(int zOrder) {
    if (parent_)
        parent_->reorderChild(this, zOrder);
    else
        zOrder_ = zOrder;
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}

AffineTransform Node::nodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    float x = position_.x, y = position_.y;
    // Adding the anchor here offsets its subtraction below: at scale 1, x = 10 with an anchor of
    // 100 stays 10. At scale 2 it becomes 10 + 100 - 200 = -90, so scaling still happens about the
    // anchor.
    if (ignoreAnchor_) {
        x += anchorInPoints_.x;
        y += anchorInPoints_.y;
    }
    float c = 1, s = 0;
    if (rotation_ != 0) {
        float radians = -rotation_ * kPi / 180;  // clockwise
        c = std::cos(radians);
        s = std::sin(radians);
    }
    // The offset is chosen so that the anchor lands on the position. Unrotated at scale 2, anchor
    // (100, 50) and position (300, 200) give an origin of (300 - 200, 200 - 100) = (100, 100).
    const float ax = anchorInPoints_.x * scaleX_, ay = anchorInPoints_.y * scaleY_;
    // translate(position) * rotate * scale * translate(-anchor)
    x += -c * ax + s * ay;
    y += -s * ax - c * ay;
    transform_ = AffineTransform::make(c * scaleX_, s * scaleX_, -s * scaleY_, c * scaleY_, x, y);
    transformDirty_ = false;
    return transform_;
}

// Only local matrices are cached, so moving a parent needs no invalidation of its descendants; the
// price is a walk to the root on each call.
AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->nodeToParentTransform());
    return t;
}

bool Node::worldToNodeTransform(AffineTransform& out) const { return nodeToWorldTransform().invert(out); }

Point Node::convertToNodeSpace(const Point& worldPoint) const {
    AffineTransform inverse;
    // A scale of 0 on the node or an ancestor leaves a matrix without an inverse.
    if (!worldToNodeTransform(inverse)) return nowhere();
    return inverse.apply(worldPoint);
}

Point Node::convertToWorldSpace(const Point& nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }

// Measures from the anchor instead of the node's origin: with an anchor of (100, 50), node point
// (120, 50) becomes (20, 0). A NaN point stays NaN.
Point Node::convertToNodeSpaceAR(const Point& worldPoint) const {
    return convertToNodeSpace(worldPoint) - anchorInPoints_;
}

Point Node::convertToWorldSpaceAR(const Point& nodePoint) const {
    return convertToWorldSpace(nodePoint + anchorInPoints_);
}

Point Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : nowhere();
}

Point Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : nowhere();
}

// In the parent's coordinates, and from this node's own content size; children that stick out are
// not counted.
Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// Looks at the visible flags up to the root, not at the position, so a node outside the window can
// still count as visible.
bool Node::isVisibleOnScreen() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- Life cycle ---

void Node::onEnter() {
    // Children enter while this node's running_ is still false. The tests skip a child that an
    // earlier callback took away or that is already running.
    for (const RefPtr<Node>& child : childrenSnapshot())
        if (child->parent_ == this && !child->running_) child->onEnter();
    resumeSchedulerAndActions();
    running_ = true;
}

void Node::onEnterTransitionDidFinish() {
    for (const RefPtr<Node>& child : childrenSnapshot())
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (const RefPtr<Node>& child : childrenSnapshot())
        if (child->parent_ == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    // Reverse order of onEnter: this node is paused and marked as stopped before its children
    // exit, so a child added by an exit callback is not entered.
    pauseSchedulerAndActions();
    running_ = false;
    for (const RefPtr<Node>& child : childrenSnapshot())
        if (child->parent_ == this && child->running_) child->onExit();
}

// Drops timers and actions for good throughout the subtree, while the children stay attached.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    for (const RefPtr<Node>& child : childrenSnapshot()) child->cleanup();
}

// --- Actions ---

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node that is not running starts paused; onEnter resumes it. The
    // schedule methods pass the same flag.
    Director::getInstance()->getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, const_cast<Node*>(this));
}

unsigned Node::numberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// --- Timers ---

void Node::schedule(ScheduleHandler selector) { schedule(selector, 0); }

void Node::schedule(ScheduleHandler selector, float interval) {
    schedule(selector, interval, Scheduler::kRepeatForever, 0);
}

void Node::schedule(ScheduleHandler selector, float interval, unsigned repeat, float delay) {
    Director::getInstance()->getScheduler()->schedule(selector, this, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(ScheduleHandler selector, float delay) { schedule(selector, 0, 0, delay); }

void Node::unschedule(ScheduleHandler selector) { Director::getInstance()->getScheduler()->unschedule(selector, this); }

void Node::unscheduleAllSelectors() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    Director::getInstance()->getScheduler()->scheduleUpdateForTarget(this, priority, !running_);
}

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdateForTarget(this); }

void Node::pauseSchedulerAndActions() {
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
}

// --- Drawing ---

void Node::visit() {
    // Hides the whole subtree, since the children are reached only from here.
    if (!visible_) return;
    const AffineTransform* outer = visitParentTransform;
    // Below a visited parent one multiplication is enough; the first node of a visit has no outer
    // matrix and walks its ancestors. The result lives in a member because the children read it
    // through the pointer.
    visitTransform_ = outer ? nodeToParentTransform().concat(*outer) : nodeToWorldTransform();
    visitParentTransform = &visitTransform_;

    Director* director = Director::getInstance();
    const auto& items = children_->data();
    size_t i = 0;
    // Indexes, not iterators: a visit must not change the tree, but if one does it stays in bounds.
    for (; i < items.size(); ++i) {
        Node* child = static_cast<Node*>(items[i]);
        // The sorted array splits in two: with -2, -1, 0, 3 the first two are drawn behind this
        // node and the others over it.
        if (child->zOrder_ >= 0) break;
        child->visit();
    }
    director->recordVisit(this);
    draw();
    for (; i < items.size(); ++i) static_cast<Node*>(items[i])->visit();

    // Gives the next sibling its parent's matrix again, and null once the outermost visit ends.
    visitParentTransform = outer;
}

// --- Layout values ---

void Node::setLayoutProperty(const std::string& name, const Value& value) {
    // The map is made on first use, so nodes without layout values carry just an empty pointer.
    if (!layoutProperties_) layoutProperties_ = std::make_unique<std::map<std::string, Value>>();
    (*layoutProperties_)[name] = value;
}

// An unknown name yields a default Value; hasLayoutProperty tells that apart from a stored one.
Value Node::getLayoutProperty(const std::string& name) const {
    if (!layoutProperties_) return Value();
    auto found = layoutProperties_->find(name);
    return found == layoutProperties_->end() ? Value() : found->second;
}

bool Node::hasLayoutProperty(const std::string& name) const {
    return layoutProperties_ && layoutProperties_->count(name) != 0;
}

}  // namespace engine

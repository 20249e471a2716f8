#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"
#include "engine/Types.h"
#include "engine/Values.h"

namespace engine {

class Action;
class Touch;

// Nodes that have a colour and an opacity of their own. Nothing cascades to children: a node that
// wants its children to follow passes the values on itself.
class ColorOpacityProtocol {
public:
    virtual ~ColorOpacityProtocol() = default;
    virtual void setColor(const Color3B& color) = 0;
    virtual const Color3B& getColor() const = 0;
    virtual void setOpacity(GLubyte opacity) = 0;
    virtual GLubyte getOpacity() const = 0;
};

// Where visits go while something records them (a render texture between begin() and end()).
// Without one, visits go to the frame's draw order.
class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    virtual void recordVisit(Node* node) = 0;
};

// The scene-graph node. Children are kept in draw order: z ascending, equal z in order of arrival;
// the parent retains them. Position is the anchor's place in the parent (the bottom-left corner
// when the anchor is ignored for placement). Transforms and conversions are computed on demand
// from the parent chain; a singular transform anywhere on the chain (scale 0) makes every
// conversion to node space answer a point no rectangle contains (Point::isValid() is false), so
// hit tests miss. A node's actions and timers are paused while it is not running.
class Node : public Object {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    ~Node() override;
    virtual bool init();

    // --- Children ---
    // Uses the child's own z-order and tag.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    Array* getChildren() const { return children_; }
    unsigned getChildrenCount() const { return children_->count(); }
    // The first child in child order with the tag.
    Node* getChildByTag(int tag) const;
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves the child to the end of the children with the new z.
    virtual void reorderChild(Node* child, int zOrder);
    Node* getParent() const { return parent_; }

    // --- Tag and data ---
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    Object* getUserObject() const { return userObject_; }
    void setUserObject(Object* object);

    // --- Transform ---
    virtual void setPosition(const Point& position);
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    const Point& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Point(x, position_.y)); }
    void setPositionY(float y) { setPosition(Point(position_.x, y)); }
    virtual void setAnchorPoint(const Point& anchor);
    const Point& getAnchorPoint() const { return anchor_; }
    const Point& getAnchorPointInPoints() const { return anchorInPoints_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float scale);
    virtual void setScaleX(float scale);
    virtual void setScaleY(float scale);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // With a parent this reorders the child there.
    virtual void setZOrder(int zOrder);
    int getZOrder() const { return zOrder_; }
    void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    unsigned long getOrderOfArrival() const { return orderOfArrival_; }

    // --- Conversions ---
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    // False (out untouched) when the transform chain is singular.
    bool worldToNodeTransform(AffineTransform& out) const;
    Point convertToNodeSpace(const Point& worldPoint) const;
    Point convertToWorldSpace(const Point& nodePoint) const;
    Point convertToNodeSpaceAR(const Point& worldPoint) const;
    Point convertToWorldSpaceAR(const Point& nodePoint) const;
    Point convertTouchToNodeSpace(const Touch* touch) const;
    Point convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle in the parent's space.
    Rect boundingBox() const;
    // True when this node and every ancestor are visible.
    bool isVisibleOnScreen() const;

    // --- Life cycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers here and below.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Actions ---
    // Starts at once (start values are taken now); the first step is in the next frame.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // --- Timers ---
    void schedule(ScheduleHandler selector);
    void schedule(ScheduleHandler selector, float interval);
    void schedule(ScheduleHandler selector, float interval, unsigned repeat, float delay);
    void scheduleOnce(ScheduleHandler selector, float delay);
    void unschedule(ScheduleHandler selector);
    void unscheduleAllSelectors();
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- Drawing ---
    // Visible nodes record themselves (negative-z children first, then the node, then the rest)
    // into the frame's draw order or the current render target.
    virtual void visit();
    // Draws nothing; subclasses record what they would draw.
    virtual void draw() {}
    // The world transform the last visit computed.
    const AffineTransform& getVisitTransform() const { return visitTransform_; }

    // --- Custom values from layout documents ---
    void setLayoutProperty(const std::string& name, const Value& value);
    // A null Value when the document set none.
    Value getLayoutProperty(const std::string& name) const;
    bool hasLayoutProperty(const std::string& name) const;

protected:
    // Makes the node window-sized, anchored at its centre and placed by its corner (layers, scenes).
    void fillWindow();
    // Detaches a child: exit and cleanup calls when running, then the release.
    void detachChild(Node* child, bool cleanup);
    void insertChild(Node* child, int zOrder);
    // A retained copy of the children for walks that may change the list.
    std::vector<RefPtr<Node>> childrenSnapshot() const;
    void invalidateTransform() { transformDirty_ = true; }

    RefPtr<Array> children_;
    Node* parent_ = nullptr;
    int tag_ = kInvalidTag;
    int zOrder_ = 0;
    unsigned long orderOfArrival_ = 0;
    void* userData_ = nullptr;
    RefPtr<Object> userObject_;

    Point position_;
    Point anchor_;
    Point anchorInPoints_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool exiting_ = false;

    mutable bool transformDirty_ = true;
    mutable AffineTransform transform_;
    AffineTransform visitTransform_;
    std::unique_ptr<std::map<std::string, Value>> layoutProperties_;
};

}  // namespace engine

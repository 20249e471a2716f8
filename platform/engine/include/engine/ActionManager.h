#pragma once

#include <unordered_map>
#include <vector>

#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {

class Action;
class Node;

// Holds the running actions and steps them once per frame (a per-frame update at the scheduler's
// system priority). Actions are retained while they run; stopping one (by itself, by tag, all of
// a node's, or the node's cleanup) stops and releases it. During a tick the actions and their
// nodes are kept alive, so an action may remove its own node, and actions added in the tick
// take their first step in the next frame.
class ActionManager : public Object {
public:
    // Out of line: the handles need Action and Node complete.
    ActionManager();
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // Removes the first action of the target with the tag.
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    unsigned numberOfRunningActionsInTarget(Node* target) const;
    unsigned numberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt) override;

private:
    struct Element {
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
    };
    // Stops the action; it is released when `action` goes, at the end of the call.
    void detach(RefPtr<Action> action);
    void dropIfEmpty(Node* target);

    std::unordered_map<Node*, Element> targets_;
    std::vector<Node*> order_;  // targets in the order their first action arrived
    // What a tick steps, kept alive for the tick (the action goes before its node).
    struct Ticked {
        RefPtr<Node> target;
        RefPtr<Action> action;
    };
    std::vector<Ticked> tick_;
    bool ticking_ = false;
};

}  // namespace engine

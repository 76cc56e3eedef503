// The scheduler and the action manager behind Node's schedule…() and runAction(): internal to the
// engine core. The director calls beginFrame(), then tick() with the frame's dt, once per frame.
//
// Timing rules (the same for updates, interval callbacks and actions):
// - Work added during frame N (or whose node entered the running scene or was resumed during frame
//   N) is first advanced in frame N + 1, with that frame's whole dt. So an action started at time T
//   shows its value for T + t at the first frame whose clock reaches T + t.
// - Only nodes that are running and not paused (Node::isPausedInTree) are advanced; a waiting
//   node's time does not count.
// - Entries removed while a pass runs are only marked dead and swept after the pass, so unscheduling
//   or stopping from inside a callback (even the node's own removal with cleanup) is safe. Dead
//   entries are destroyed only once the lists are consistent again, because destroying a callback
//   (or releasing an action) may destroy a node, which comes back here to drop its own entries.
#pragma once

#include "engine/core/node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vk::internal {

class Scheduler {
public:
    static Scheduler& shared();

    // Frames are numbered from 1; 0 is "before the first frame".
    void beginFrame() { ++frame_; }
    uint64_t frame() const { return frame_; }

    // Per-frame updates in the order scheduled, then interval callbacks in the order scheduled.
    // True when any update or callback ran.
    bool tick(double dt);

    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    bool isUpdateScheduled(const Node* node) const;

    void schedule(Node* node, const std::string& key, Node::Callback fn, float interval);
    void unschedule(Node* node, const std::string& key);
    bool isScheduled(const Node* node, const std::string& key) const;
    void unscheduleAll(Node* node);

    // The node entered the running scene: its time starts counting next frame.
    void activate(const Node* node);
    // The same for every node of a subtree that was resumed.
    void activateSubtree(const Node* root);
    // The node is being destroyed.
    void forget(const Node* node) { unscheduleAll(const_cast<Node*>(node)); }

    // Drops every entry and restarts the frame count (Director::reset).
    void clear();

private:
    struct Update {
        Node* node;
        uint64_t armed; // frame it was added or re-activated in
        bool alive = true;
    };
    struct Timer {
        Node* node;
        std::string key;
        Node::Callback fn;
        double interval;
        double accumulated = 0; // time towards the next call; the remainder is kept
        double sinceCall = 0;   // what the next call receives
        uint64_t armed;
        bool alive = true;
    };
    bool eligible(const Node* node, uint64_t armed) const;
    void call(Timer& t);
    Timer* findTimer(const Node* node, const std::string& key) const;
    void sweep();

    uint64_t frame_ = 0;
    int busy_ = 0; // passes under way: no sweep until they end
    std::vector<std::unique_ptr<Update>> updates_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::unordered_map<const Node*, uint32_t> entriesPerNode_; // live updates + timers
};

class ActionManager {
public:
    static ActionManager& shared();

    // Actions in the order they were started. True when any action was stepped.
    bool tick(double dt);

    void add(Node* node, Action* action); // retains the action and starts it on the node
    void remove(Node* node, Action* action);
    void removeAll(Node* node);
    size_t count(const Node* node) const;

    void activate(const Node* node);
    void activateSubtree(const Node* root);
    void forget(const Node* node) { removeAll(const_cast<Node*>(node)); }
    void clear();

private:
    struct Entry {
        Node* node; // not retained: the node's destructor removes its entries
        Action* action;
        uint64_t armed;
        bool alive = true;
    };
    void kill(Entry& e);
    void sweep();

    int busy_ = 0; // passes and removal loops under way: no sweep until they end
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, uint32_t> livePerNode_;
};

} // namespace vk::internal

// Per-frame updates, interval callbacks and running actions, advanced once per frame by the director.
// Callbacks may add, remove or destroy anything, including their own node: passes work on indices
// and hold a reference to the node (and action) being called.
#include "engine/core/scheduler.h"

#include "engine/core/actions.h"
#include "engine/core/internal.h"

#include <algorithm>
#include <cassert>

namespace vk::internal {
namespace {
// Moves the dead entries out, keeping the order of the living; the caller destroys them later.
template <class Entries> Entries takeDead(Entries& entries) {
    Entries dead;
    auto keep = entries.begin();
    for (auto& e : entries) {
        if (e->alive)
            *keep++ = std::move(e);
        else
            dead.push_back(std::move(e));
    }
    entries.erase(keep, entries.end());
    return dead;
}

// Whether node is root or one of its descendants.
bool within(const Node* node, const Node* root) {
    for (; node; node = node->parent())
        if (node == root) return true;
    return false;
}

void dropOne(std::unordered_map<const Node*, uint32_t>& counts, const Node* node) {
    auto it = counts.find(node);
    if (it != counts.end() && --it->second == 0) counts.erase(it);
}
} // namespace

// ---- Scheduler ----

Scheduler& Scheduler::shared() {
    static Scheduler* scheduler = new Scheduler; // never destroyed: nodes may outlive static teardown
    return *scheduler;
}

bool Scheduler::eligible(const Node* node, uint64_t armed) const {
    return armed < frame_ && node->isRunning() && !node->isPausedInTree();
}

bool Scheduler::tick(double dt) {
    ++busy_;
    bool ran = false;
    for (size_t i = 0, n = updates_.size(); i < n; ++i) {
        Update& u = *updates_[i];
        if (!u.alive || !eligible(u.node, u.armed)) continue;
        RefPtr<Node> keep(u.node);
        ran = true;
        u.node->update(float(dt));
    }
    for (size_t i = 0, n = timers_.size(); i < n; ++i) {
        Timer* t = timers_[i].get();
        if (!t->alive || !eligible(t->node, t->armed)) continue;
        RefPtr<Node> keep(t->node);
        t->accumulated += dt;
        t->sinceCall += dt;
        if (t->interval <= 0) {
            t->accumulated = 0;
            ran = true;
            call(*t);
            continue;
        }
        // A long frame catches up with several calls; the interval is re-read because a callback
        // may re-schedule its own key with another one.
        while (t->alive && t->accumulated + kTimeEpsilon >= t->interval) {
            t->accumulated -= t->interval;
            ran = true;
            call(*t);
        }
    }
    --busy_;
    sweep();
    return ran;
}

void Scheduler::call(Timer& t) {
    const float elapsed = float(t.sinceCall);
    t.sinceCall = 0;
    // The function runs from here, so a callback that re-schedules its own key replaces the entry's
    // function without destroying the one that is running.
    Node::Callback fn = std::move(t.fn);
    t.fn = nullptr;
    fn(elapsed);
    if (!t.fn) t.fn = std::move(fn);
}

void Scheduler::sweep() {
    if (busy_) return;
    auto deadUpdates = takeDead(updates_);
    auto deadTimers = takeDead(timers_); // destroyed here, with the lists already consistent
}

void Scheduler::scheduleUpdate(Node* node) {
    if (isUpdateScheduled(node)) return;
    updates_.push_back(std::make_unique<Update>(Update{node, frame_}));
    ++entriesPerNode_[node];
}

void Scheduler::unscheduleUpdate(Node* node) {
    for (auto& u : updates_) {
        if (u->alive && u->node == node) {
            u->alive = false;
            dropOne(entriesPerNode_, node);
        }
    }
    sweep();
}

bool Scheduler::isUpdateScheduled(const Node* node) const {
    if (!entriesPerNode_.count(node)) return false;
    for (const auto& u : updates_)
        if (u->alive && u->node == node) return true;
    return false;
}

Scheduler::Timer* Scheduler::findTimer(const Node* node, const std::string& key) const {
    if (!entriesPerNode_.count(node)) return nullptr;
    for (const auto& t : timers_)
        if (t->alive && t->node == node && t->key == key) return t.get();
    return nullptr;
}

void Scheduler::schedule(Node* node, const std::string& key, Node::Callback fn, float interval) {
    assert(fn && "schedule() needs a callback");
    if (!fn) return;
    if (Timer* t = findTimer(node, key)) {
        // Keeps its place and its accumulated time.
        t->interval = interval;
        t->fn = std::move(fn);
        return;
    }
    timers_.push_back(std::make_unique<Timer>(Timer{node, key, std::move(fn), interval, 0, 0, frame_}));
    ++entriesPerNode_[node];
}

void Scheduler::unschedule(Node* node, const std::string& key) {
    if (Timer* t = findTimer(node, key)) {
        t->alive = false;
        dropOne(entriesPerNode_, node);
    }
    sweep();
}

bool Scheduler::isScheduled(const Node* node, const std::string& key) const {
    return findTimer(node, key) != nullptr;
}

void Scheduler::unscheduleAll(Node* node) {
    if (!entriesPerNode_.count(node)) return;
    for (auto& u : updates_)
        if (u->node == node) u->alive = false;
    for (auto& t : timers_)
        if (t->node == node) t->alive = false;
    entriesPerNode_.erase(node);
    sweep();
}

void Scheduler::activate(const Node* node) {
    if (!entriesPerNode_.count(node)) return;
    for (auto& u : updates_)
        if (u->node == node) u->armed = frame_;
    for (auto& t : timers_)
        if (t->node == node) t->armed = frame_;
}

void Scheduler::activateSubtree(const Node* root) {
    // One pass over the entries, not one per node of the subtree. A dead entry's node may be gone.
    for (auto& u : updates_)
        if (u->alive && within(u->node, root)) u->armed = frame_;
    for (auto& t : timers_)
        if (t->alive && within(t->node, root)) t->armed = frame_;
}

void Scheduler::clear() {
    assert(!busy_ && "the scheduler cannot be cleared from inside a callback");
    auto updates = std::move(updates_);
    auto timers = std::move(timers_);
    updates_.clear();
    timers_.clear();
    entriesPerNode_.clear();
    frame_ = 0;
}

// ---- ActionManager ----

ActionManager& ActionManager::shared() {
    static ActionManager* manager = new ActionManager; // never destroyed, like the scheduler
    return *manager;
}

bool ActionManager::tick(double dt) {
    ++busy_;
    bool ran = false;
    const uint64_t frame = Scheduler::shared().frame();
    for (size_t i = 0, n = entries_.size(); i < n; ++i) {
        Entry* e = entries_[i].get();
        if (!e->alive || e->armed >= frame || !e->node->isRunning() || e->node->isPausedInTree()) continue;
        RefPtr<Node> keepNode(e->node);
        RefPtr<Action> keepAction(e->action);
        ran = true;
        e->action->step(float(dt));
        if (e->alive && e->action->isDone()) kill(*e);
    }
    --busy_;
    sweep();
    return ran;
}

void ActionManager::kill(Entry& e) {
    e.alive = false;
    dropOne(livePerNode_, e.node);
    Action* action = e.action;
    action->stop();
    action->release(); // a pass holds its own reference to the action it is stepping
}

void ActionManager::sweep() {
    if (!busy_) takeDead(entries_); // the actions were released when they died
}

void ActionManager::add(Node* node, Action* action) {
    assert(!action->target() && "an action runs on one node at a time");
    action->retain();
    entries_.push_back(std::make_unique<Entry>(Entry{node, action, Scheduler::shared().frame()}));
    ++livePerNode_[node];
    action->startWithTarget(node);
}

void ActionManager::remove(Node* node, Action* action) {
    if (!livePerNode_.count(node)) return;
    ++busy_;
    for (auto& e : entries_) {
        if (e->alive && e->node == node && e->action == action) {
            kill(*e);
            break;
        }
    }
    --busy_;
    sweep();
}

void ActionManager::removeAll(Node* node) {
    if (!livePerNode_.count(node)) return;
    ++busy_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.alive && e.node == node) kill(e);
    }
    --busy_;
    sweep();
}

size_t ActionManager::count(const Node* node) const {
    auto it = livePerNode_.find(node);
    return it == livePerNode_.end() ? 0 : it->second;
}

void ActionManager::activate(const Node* node) {
    if (!livePerNode_.count(node)) return;
    const uint64_t frame = Scheduler::shared().frame();
    for (auto& e : entries_)
        if (e->alive && e->node == node) e->armed = frame;
}

void ActionManager::activateSubtree(const Node* root) {
    const uint64_t frame = Scheduler::shared().frame();
    for (auto& e : entries_)
        if (e->alive && within(e->node, root)) e->armed = frame;
}

void ActionManager::clear() {
    assert(!busy_ && "actions cannot be cleared from inside an action");
    auto entries = std::move(entries_);
    entries_.clear();
    livePerNode_.clear();
    for (auto& e : entries) {
        if (!e->alive) continue;
        e->alive = false;
        e->action->stop();
        e->action->release();
    }
}

} // namespace vk::internal

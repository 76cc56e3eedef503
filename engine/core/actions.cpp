// Timed actions: interpolation, easing, composition, repetition, frame animation and call-backs.
// Composite actions re-check their target after every part: a part's callback may stop them all.
#include "engine/core/actions.h"

#include "engine/core/internal.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/texture.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vk {
namespace {
using internal::autoreleased;
using internal::kTimeEpsilon;

// Exact at the end, so an action that ends sets its final value bit for bit.
float lerp(float from, float to, float t) {
    return t >= 1 ? to : from + (to - from) * t;
}

// Takes one reference per listed action, which the composite's destructor gives back. An action
// listed twice is retained twice, matching the two releases. Where asserts are compiled out, a
// null entry is dropped and the remaining parts keep their order.
std::vector<FiniteAction*> retainAll(std::initializer_list<FiniteAction*> actions) {
    std::vector<FiniteAction*> out;
    for (FiniteAction* a : actions) {
        assert(a && "a null action in a spawn or sequence");
        if (!a) continue;
        a->retain();
        out.push_back(a);
    }
    return out;
}

// An empty list gives 0, so a Spawn of nothing is over at its first step.
float longest(const std::vector<FiniteAction*>& actions) {
    float d = 0;
    for (const FiniteAction* a : actions)
        d = std::max(d, a->duration());
    return d;
}

float total(const std::vector<FiniteAction*>& actions) {
    // Summed in double and rounded once, because Sequence::update also adds up the part lengths in
    // double and the two should agree closely.
    double d = 0;
    for (const FiniteAction* a : actions)
        d += a->duration();
    return float(d);
}

// How far into a part of length `duration` a parent is at `seconds`: 1 once it has ended.
float fractionOf(double seconds, float duration) {
    // This test also catches a duration of 0, so the division below never sees it. The clamp turns
    // a slightly negative time into 0: that happens when the previous part was counted as ended up
    // to kTimeEpsilon early. For example, 0.5 s into a part of 2 s gives 0.25.
    if (seconds + kTimeEpsilon >= duration) return 1;
    return float(std::clamp(seconds / duration, 0.0, 1.0));
}
} // namespace

// ---- FiniteAction ----

void FiniteAction::startWithTarget(Node* target) {
    // Also serves as a restart: Repeat and RepeatForever call it again for each round, so any
    // state of a past run must be reset here or in an override.
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstStep_ = true;
}

// Adds the frame time, turns it into a fraction and leaves the effect to the subclass's update().
// A negative dt counts as 0, so time never runs backwards.
void FiniteAction::step(float dt) {
    firstStep_ = false;
    elapsed_ += std::max(0.0f, dt);
    update(fractionOf(elapsed_, duration_));
}

bool FiniteAction::isDone() const {
    // An action of duration 0 has reached its end as soon as it starts. The firstStep_ test keeps
    // it from counting as done until step() has delivered its update(1), without which an instant
    // action would have no effect.
    return !firstStep_ && elapsed_ + kTimeEpsilon >= duration_;
}

// ---- DelayTime ----

DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration));
}

// ---- MoveTo, MoveBy, BezierTo ----

MoveTo* MoveTo::create(float duration, Vec2 to) {
    return autoreleased(new MoveTo(duration, to));
}

void MoveTo::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    // Read at the start and not in create(), so a move inside a sequence sets out from where the
    // part before it left the node.
    from_ = target->position();
}

void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return autoreleased(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target) {
    // Must run first, since it captures from_, which the next line needs. From (10, 20) with a
    // delta of (5, 0) the end becomes (15, 20). Until then to_ merely holds the delta passed to
    // the constructor. Each restart computes a new end from the current position.
    MoveTo::startWithTarget(target);
    to_ = {from_.x + delta_.x, from_.y + delta_.y};
}

BezierTo* BezierTo::create(float duration, Vec2 control1, Vec2 control2, Vec2 end) {
    return autoreleased(new BezierTo(duration, control1, control2, end));
}

void BezierTo::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    from_ = target->position();
}

void BezierTo::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setPosition(end_);
        return;
    }
    const float u = 1 - t;
    // The cubic Bernstein weights, which add up to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8,
    // so the control points pull the path towards them without it having to pass through them.
    const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    target_->setPosition(w0 * from_.x + w1 * c1_.x + w2 * c2_.x + w3 * end_.x,
                         w0 * from_.y + w1 * c1_.y + w2 * c2_.y + w3 * end_.y);
}

// ---- ScaleTo, ScaleBy ----

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleTo(duration, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    startX_ = target->scaleX();
    startY_ = target->scaleY();
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float factor) {
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return autoreleased(new ScaleBy(duration, factorX, factorY));
}

void ScaleBy::startWithTarget(Node* target) {
    // The base call captures the start scale that the factors multiply. Starting from 2 with a
    // factor of 1.5 the end is 3, and a repeated round goes on from 3 to 4.5.
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

// ---- RotateTo, RotateBy ----

RotateTo* RotateTo::create(float duration, float degrees) {
    return autoreleased(new RotateTo(duration, degrees));
}

void RotateTo::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    from_ = target->rotation();
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(lerp(from_, to_, t));
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return autoreleased(new RotateBy(duration, degrees));
}

void RotateBy::startWithTarget(Node* target) {
    RotateTo::startWithTarget(target);
    // The sum is not wrapped: from 350 by 20 it ends at 370, which keeps the turn in the direction
    // of the sign of by_.
    to_ = from_ + by_;
}

// ---- FadeTo, FadeIn, FadeOut ----

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    from_ = target->opacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    const float value = lerp(float(from_), float(to_), t);
    // Rounds before narrowing, as a plain cast would cut the fraction off: halfway from 255 to 0
    // is 127.5, which becomes 128. The clamp keeps the value within what uint8_t can hold.
    target_->setOpacity(uint8_t(std::lround(std::clamp(value, 0.0f, 255.0f))));
}

FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration));
}

void FadeIn::startWithTarget(Node* target) {
    // Calls FiniteAction's version and passes over FadeTo's, because the node's current opacity
    // plays no part here. Opacity is set at once since update() does not run until the first step;
    // the node would show its old opacity until then.
    FiniteAction::startWithTarget(target);
    from_ = 0;
    target->setOpacity(0);
}

FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration));
}

void FadeOut::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    // A node at opacity 100 therefore jumps to 255 before it fades.
    from_ = 255;
    target->setOpacity(255);
}

// ---- TintTo ----

TintTo* TintTo::create(float duration, Color3 colour) {
    return autoreleased(new TintTo(duration, colour));
}

void TintTo::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    from_ = target->color();
}

void TintTo::update(float t) {
    if (!target_) return;
    // Each channel is blended on its own: from 0 to 255 at t = 0.25 gives 63.75, stored as 64.
    auto channel = [t](uint8_t from, uint8_t to) {
        return uint8_t(std::lround(std::clamp(lerp(float(from), float(to), t), 0.0f, 255.0f)));
    };
    target_->setColor({channel(from_.r, to_.r), channel(from_.g, to_.g), channel(from_.b, to_.b)});
}

// ---- EaseIn, EaseOut ----

Ease::Ease(FiniteAction* inner, float exponent)
    : FiniteAction(inner->duration()), inner_(inner), exponent_(exponent) {
    // The base initialiser has already read the inner duration, so inner must not be null by the
    // time the constructor runs; both create() functions check that.
    inner_->retain();
}

Ease::~Ease() {
    inner_->release();
}

void Ease::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    // The inner action is started but never stepped. Ease passes it fractions through update(), so
    // the inner elapsed time stays at 0 and its isDone() means nothing here.
    inner_->startWithTarget(target);
}

void Ease::update(float t) {
    // With rate 2 at t = 0.5, EaseIn passes on 0.25 (slow start) and EaseOut about 0.71 (fast
    // start). The end is passed as exactly 1, so the inner action sets its final value.
    inner_->update(t >= 1 ? 1.0f : std::pow(t, exponent_));
}

void Ease::stop() {
    inner_->stop();
    FiniteAction::stop();
}

EaseIn* EaseIn::create(FiniteAction* inner, float rate) {
    assert(inner && "EaseIn of nothing");
    return inner ? autoreleased(new EaseIn(inner, rate)) : nullptr;
}

EaseOut* EaseOut::create(FiniteAction* inner, float rate) {
    assert(inner && "EaseOut of nothing");
    return inner ? autoreleased(new EaseOut(inner, rate)) : nullptr;
}

// ---- Spawn ----

Spawn::Spawn(std::vector<FiniteAction*> actions)
    : FiniteAction(longest(actions)), actions_(std::move(actions)), finished_(actions_.size(), false) {}

Spawn* Spawn::create(std::initializer_list<FiniteAction*> actions) {
    // The new Spawn takes over the references that retainAll took.
    return autoreleased(new Spawn(retainAll(actions)));
}

Spawn::~Spawn() {
    for (FiniteAction* a : actions_)
        a->release();
}

void Spawn::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    // Without this reset a Spawn inside a Repeat would skip all its parts from the second round
    // on.
    std::fill(finished_.begin(), finished_.end(), false);
    for (FiniteAction* a : actions_) {
        if (!target_) return;
        a->startWithTarget(target);
    }
}

void Spawn::update(float t) {
    // The fraction is turned back into seconds so that each part can be measured against its own
    // length. With parts of 1 s and 2 s, t = 0.75 is 1.5 s: the first part gets 1 and is finished,
    // the second gets 0.75.
    const double seconds = double(t) * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!target_) return;
        if (finished_[i]) continue;
        // At the end of the whole, every part not yet finished gets exactly 1, whatever rounding
        // did to the seconds.
        const float part = t >= 1 ? 1.0f : fractionOf(seconds, actions_[i]->duration());
        // Marked before the update, because the update may run a callback that restarts this
        // Spawn; marking afterwards would overwrite the state the restart has just reset.
        if (part >= 1) finished_[i] = true;
        actions_[i]->update(part);
    }
}

void Spawn::stop() {
    // Reaches finished parts too; each loses its target, so a later update() on it leaves the node
    // alone.
    for (FiniteAction* a : actions_)
        a->stop();
    FiniteAction::stop();
}

// ---- Sequence ----

Sequence::Sequence(std::vector<FiniteAction*> actions)
    : FiniteAction(total(actions)), actions_(std::move(actions)) {}

Sequence* Sequence::create(std::initializer_list<FiniteAction*> actions) {
    return autoreleased(new Sequence(retainAll(actions)));
}

Sequence::~Sequence() {
    for (FiniteAction* a : actions_)
        a->release();
}

void Sequence::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    current_ = 0;
    currentStart_ = 0;
    // Only the first part starts here. The others start when their turn comes, so that they
    // capture the values their predecessors left.
    if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

void Sequence::update(float t) {
    const double seconds = double(t) * duration_;
    const int count = int(actions_.size());
    // One call may pass through several parts. With parts of 1 s and 2 s, t = 0.5 is 1.5 s: the
    // first part gets 1, currentStart_ moves to 1, and the second starts and gets 0.5 / 2 = 0.25.
    // Once current_ reaches count, further updates do nothing.
    while (target_ && current_ >= 0 && current_ < count) {
        FiniteAction* part = actions_[current_];
        // At t = 1 all remaining parts are run to their end in order, so the float rounding of the
        // total length cannot leave the last one short.
        const float f = t >= 1 ? 1.0f : fractionOf(seconds - currentStart_, part->duration());
        part->update(f);
        // Either the part still has time to run, or its callback stopped the sequence and there is
        // no target left for the next part.
        if (f < 1 || !target_) return;
        // This part has ended: the next one starts at once, in the same frame.
        currentStart_ += part->duration();
        if (++current_ < count) actions_[current_]->startWithTarget(target_);
    }
}

void Sequence::stop() {
    for (FiniteAction* a : actions_)
        a->stop();
    FiniteAction::stop();
}

// ---- Repeat ----

Repeat::Repeat(FiniteAction* inner, unsigned times)
    : FiniteAction(float(double(inner->duration()) * times)), inner_(inner), times_(times) {
    inner_->retain();
}

Repeat* Repeat::create(FiniteAction* inner, unsigned times) {
    assert(inner && "Repeat of nothing");
    return inner ? autoreleased(new Repeat(inner, times)) : nullptr;
}

Repeat::~Repeat() {
    inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    ended_ = 0;
    // With zero rounds the inner action must not even start, since starting alone can change the
    // node: FadeIn sets opacity 0.
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::update(float t) {
    const double seconds = double(t) * duration_;
    const float round = inner_->duration();
    // Every round that has ended by now gets its final value and the next one starts from there,
    // so a frame that spans a round's end finishes it before the next round takes the rest.
    while (target_ && ended_ < times_) {
        // A round's start is computed by multiplication, so no error builds up over many rounds.
        // With 3 rounds of 2 s, t = 0.75 is 4.5 s: two rounds end, and the third gets 0.5 / 2 =
        // 0.25.
        const float f = t >= 1 ? 1.0f : fractionOf(seconds - double(round) * ended_, round);
        inner_->update(f);
        if (f < 1 || !target_) return;
        // Nothing is restarted after the last round, as that would undo its final value: a
        // repeated FadeIn would drop back to opacity 0.
        if (++ended_ < times_) inner_->startWithTarget(target_);
    }
}

void Repeat::stop() {
    inner_->stop();
    FiniteAction::stop();
}

// ---- RepeatForever ----

RepeatForever::RepeatForever(FiniteAction* inner) : inner_(inner) {
    inner_->retain();
}

RepeatForever* RepeatForever::create(FiniteAction* inner) {
    assert(inner && "RepeatForever of nothing");
    return inner ? autoreleased(new RepeatForever(inner)) : nullptr;
}

RepeatForever::~RepeatForever() {
    inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    // This class is not a FiniteAction and has no duration, so it cannot be a part of a Spawn,
    // Sequence, Repeat or Ease.
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    // Here the inner action is stepped and keeps its own clock, unlike in the other composites,
    // which drive it through update().
    inner_->step(dt);
    while (target_ && inner_->isDone()) {
        // Must be read before the restart, which sets elapsed_ to 0. With a round of 0.5 s and 1.3
        // s elapsed, 0.8 s carries over; the loop then ends another round and leaves 0.3 s in the
        // one after.
        const double extra = inner_->elapsed_ - inner_->duration();
        inner_->startWithTarget(target_);
        // An instant inner action repeats once per frame, not without end.
        if (inner_->duration() <= kTimeEpsilon || extra <= 0) break;
        inner_->step(float(extra));
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// ---- Animation, Animate ----

Animation::Animation(std::vector<SpriteFrame*> frames, float delay)
    : frames_(std::move(frames)), delay_(delay) {
    // A null entry stays in the list and takes up its share of the time; there is just nothing to
    // retain.
    for (SpriteFrame* f : frames_)
        if (f) f->retain();
}

Animation* Animation::create(std::vector<SpriteFrame*> frames, float delay) {
    return autoreleased(new Animation(std::move(frames), delay));
}

Animation::~Animation() {
    for (SpriteFrame* f : frames_)
        if (f) f->release();
}

Animate::Animate(Animation* animation)
    : FiniteAction(float(animation->frames().size()) * animation->delay()), animation_(animation) {
    // The duration was fixed from the frame count and delay: 4 frames at 0.1 s last 0.4 s.
    animation_->retain();
}

Animate* Animate::create(Animation* animation) {
    assert(animation && "Animate of nothing");
    return animation ? autoreleased(new Animate(animation)) : nullptr;
}

Animate::~Animate() {
    animation_->release();
}

void Animate::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    // No index equals -1, so the update(0) below always sets a frame on a sprite, even when a
    // repeated round begins with the frame already showing.
    shown_ = -1;
    update(0);
}

void Animate::update(float t) {
    // The cast gives null for a target that is no sprite and for a stopped action alike.
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->frames();
    if (!sprite || frames.empty()) return;
    const int last = int(frames.size()) - 1;
    // Stands at the end of the run, and also when the delay is not positive, where the division
    // below would make no sense.
    int index = last;
    if (t < 1 && animation_->delay() > 0) {
        const double seconds = double(t) * duration_;
        // With 4 frames at 0.1 s, t = 0.5 is 0.2 s and gives index 2. The epsilon keeps a time
        // just short of a frame's start from showing the previous frame once more.
        index = std::min(last, int((seconds + kTimeEpsilon) / animation_->delay()));
    }
    // The sprite is touched only when the index changes, so a frame set by other code stays until
    // the next change.
    if (index == shown_) return;
    shown_ = index;
    sprite->setDisplayFrame(frames[index]);
}

// ---- CallNode ----

CallNode* CallNode::create(std::function<void(Node*)> fn) {
    return autoreleased(new CallNode(std::move(fn)));
}

void CallNode::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    called_ = false;
}

void CallNode::update(float t) {
    // Starting does not call fn_: with a duration of 0, the first step passes t = 1 and the call
    // happens then.
    if (called_ || t < 1 || !target_) return;
    // Set before the call, so an update that re-enters from fn_ cannot call it twice. Nothing
    // after the call touches this object, which fn_ may have stopped.
    called_ = true;
    if (fn_) fn_(target_);
}

} // namespace vk

// Timed actions run on nodes by Node::runAction. Every create() returns an autoreleased action.
//
// - MoveTo / BezierTo end at absolute positions; BezierTo is cubic, from the start position through
//   two control points; MoveBy ends at the start position plus its delta. ScaleTo sets, ScaleBy
//   multiplies the scale the action started from.
// - RotateTo turns straight from the start rotation to its angle, in degrees, with no wrapping
//   (from 350 to 10 it turns back 340°; ask for 370 to turn forward 20°); RotateBy adds its angle.
// - TintTo runs the node's colour (Node::setColor) to its colour, each channel rounded.
// - DelayTime changes nothing: a wait inside a sequence.
// - FadeIn runs opacity 0 → 255, FadeOut 255 → 0 (from wherever the node was).
// - EaseIn with rate r maps the elapsed fraction t to t^r, EaseOut to t^(1/r).
// - Spawn runs its actions together and lasts as long as the longest; Sequence runs them one after
//   the other (an instant action runs in the frame its predecessor ends); Repeat and RepeatForever
//   restart their action each time it ends, carrying the extra time over, and each round starts from
//   the values the last one left (a repeated MoveBy keeps going). Repeat ends after its rounds.
// - Animate shows each frame of an animation for its delay, then leaves the last frame showing.
// - An action that ends sets its exact final value first; CallNode runs its function once.
// - Every action shows its start value as soon as it starts (FadeIn: opacity 0; Animate: the first
//   frame) and first advances in the frame after it was run (scheduler.h has the timing rules).
// - Opacity values are rounded to the nearest step.
#pragma once

#include "engine/base/geometry.h"
#include "engine/core/ref.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace vk {

class Node;
class SpriteFrame;

class Action : public Ref {
public:
    // Binds the action to its node and captures start values.
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop() { target_ = nullptr; }
    Node* target() const { return target_; }

protected:
    Node* target_ = nullptr; // not retained: the node owns its running actions
};

class FiniteAction : public Action {
public:
    float duration() const { return duration_; }
    // Sets the state at fraction t in 0..1 of the duration.
    virtual void update(float t) = 0;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float elapsed() const { return float(elapsed_); }

protected:
    explicit FiniteAction(float duration) : duration_(duration) {}
    float duration_;
    double elapsed_ = 0; // double: a float sum of frame times drifts by a frame within seconds
    bool firstStep_ = true;

private:
    friend class RepeatForever; // carries the exact overshoot into the next round
};

class DelayTime : public FiniteAction {
public:
    static DelayTime* create(float duration);
    void update(float t) override { (void)t; }

private:
    explicit DelayTime(float d) : FiniteAction(d) {}
};

class MoveTo : public FiniteAction {
public:
    static MoveTo* create(float duration, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float d, Vec2 to) : FiniteAction(d), to_(to) {}
    Vec2 from_, to_;
};

class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;

private:
    MoveBy(float d, Vec2 delta) : MoveTo(d, delta), delta_(delta) {}
    Vec2 delta_;
};

class BezierTo : public FiniteAction {
public:
    static BezierTo* create(float duration, Vec2 control1, Vec2 control2, Vec2 end);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    BezierTo(float d, Vec2 c1, Vec2 c2, Vec2 e) : FiniteAction(d), c1_(c1), c2_(c2), end_(e) {}
    Vec2 from_, c1_, c2_, end_;
};

class ScaleTo : public FiniteAction {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float d, float sx, float sy) : FiniteAction(d), endX_(sx), endY_(sy) {}
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;

private:
    ScaleBy(float d, float fx, float fy) : ScaleTo(d, fx, fy), factorX_(fx), factorY_(fy) {}
    float factorX_, factorY_;
};

class RotateTo : public FiniteAction {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo(float d, float degrees) : FiniteAction(d), to_(degrees) {}
    float from_ = 0, to_;
};

class RotateBy : public RotateTo {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;

private:
    RotateBy(float d, float degrees) : RotateTo(d, degrees), by_(degrees) {}
    float by_;
};

class FadeTo : public FiniteAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float d, uint8_t to) : FiniteAction(d), to_(to) {}
    uint8_t from_ = 0, to_;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    void startWithTarget(Node* target) override; // starts from 0

private:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    void startWithTarget(Node* target) override; // starts from 255

private:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class TintTo : public FiniteAction {
public:
    static TintTo* create(float duration, Color3 colour);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo(float d, Color3 to) : FiniteAction(d), to_(to) {}
    Color3 from_, to_;
};

// EaseIn and EaseOut differ only in the exponent (r or 1/r): both run the inner action over its own
// duration at the fraction t^exponent.
class Ease : public FiniteAction {
public:
    ~Ease() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    Ease(FiniteAction* inner, float exponent);

private:
    FiniteAction* inner_;
    float exponent_;
};

class EaseIn : public Ease {
public:
    static EaseIn* create(FiniteAction* inner, float rate);

private:
    EaseIn(FiniteAction* inner, float rate) : Ease(inner, rate) {}
};

class EaseOut : public Ease {
public:
    static EaseOut* create(FiniteAction* inner, float rate);

private:
    EaseOut(FiniteAction* inner, float rate) : Ease(inner, 1 / rate) {}
};

class Spawn : public FiniteAction {
public:
    static Spawn* create(std::initializer_list<FiniteAction*> actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    explicit Spawn(std::vector<FiniteAction*> actions);
    std::vector<FiniteAction*> actions_;
    std::vector<bool> finished_; // a finished part keeps its final value and is left alone
};

class Sequence : public FiniteAction {
public:
    static Sequence* create(std::initializer_list<FiniteAction*> actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    explicit Sequence(std::vector<FiniteAction*> actions);
    std::vector<FiniteAction*> actions_;
    int current_ = -1;        // the part running now; actions_.size() once all have ended
    double currentStart_ = 0; // when it started, in seconds into the sequence
};

// Lasts `times` × the action's duration; an instant action runs all its rounds in one frame, and
// zero rounds do nothing.
class Repeat : public FiniteAction {
public:
    static Repeat* create(FiniteAction* inner, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Repeat(FiniteAction* inner, unsigned times);
    FiniteAction* inner_;
    unsigned times_;
    unsigned ended_ = 0; // rounds over so far
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteAction* inner);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    explicit RepeatForever(FiniteAction* inner);
    FiniteAction* inner_;
};

// A list of frames shown for `delay` seconds each. A null frame shows nothing (an empty rectangle).
class Animation : public Ref {
public:
    static Animation* create(std::vector<SpriteFrame*> frames, float delay);
    ~Animation() override;
    const std::vector<SpriteFrame*>& frames() const { return frames_; }
    float delay() const { return delay_; }

private:
    Animation(std::vector<SpriteFrame*> frames, float delay);
    std::vector<SpriteFrame*> frames_;
    float delay_;
};

// Runs an animation on a Sprite target (a target that is not a sprite is left alone).
class Animate : public FiniteAction {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    explicit Animate(Animation* animation);
    Animation* animation_;
    int shown_ = -1;
};

// Calls fn with the target node, once, when the action is stepped (duration 0).
class CallNode : public FiniteAction {
public:
    static CallNode* create(std::function<void(Node*)> fn);
    void startWithTarget(Node* target) override; // a restarted CallNode (in a repeat) calls again
    void update(float t) override;

private:
    explicit CallNode(std::function<void(Node*)> fn) : FiniteAction(0), fn_(std::move(fn)) {}
    std::function<void(Node*)> fn_;
    bool called_ = false;
};

} // namespace vk

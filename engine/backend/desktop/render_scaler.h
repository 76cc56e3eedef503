// How much of a frame's resolution to draw at where every pixel costs CPU time (a software
// rasterizer, the fallback of machines without a usable GPU): frames that keep running over most of
// the interval step the resolution down, so the game keeps its frame rate and the picture only
// softens; frames cheap enough that the next step up would still fit step it back up.
//
// Only drawn frames count: a frame that presents nothing new costs nothing and says nothing.
#pragma once

namespace vk {

class RenderScaler {
public:
    static constexpr float kSteps[] = {1.0f, 0.75f, 0.5f, 0.4f, 0.33f};
    static constexpr int kWindow = 15;    // drawn frames judged together
    static constexpr double kOver = 0.85; // of the interval: a frame this costly is over
    static constexpr double kRoom = 0.6;  // of the interval the next step up must be expected to fit
    static constexpr int kSettle = 120;   // drawn frames at a step before it may step up

    explicit RenderScaler(bool enabled = false) : enabled_(enabled) {}
    void setEnabled(bool enabled);

    // One drawn frame's work, from its start to the end of its present, against the frame interval.
    // True when the scale changed.
    bool frameWorked(double seconds, double interval);
    float scale() const { return kSteps[step_]; }
    // The mean work of the last window of frames judged, in seconds.
    double judgedMean() const { return judged_; }

private:
    bool enabled_;
    int step_ = 0;
    int frames_ = 0, over_ = 0; // in the window being filled
    double work_ = 0;           // summed over it
    int settled_ = 0;           // drawn frames since the last change
    double judged_ = 0;
};

} // namespace vk

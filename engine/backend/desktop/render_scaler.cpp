/*
 * Drawn frames are gathered into windows of kWindow, and each full window is judged once, moving
 * the scale by at most one entry of kSteps.
 */
#include "engine/backend/desktop/render_scaler.h"

#include <iterator>

namespace vk {

void RenderScaler::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) step_ = 0;
    frames_ = over_ = settled_ = 0;
    work_ = 0;
}

bool RenderScaler::frameWorked(double seconds, double interval) {
    if (!enabled_ || !(interval > 0) || !(seconds >= 0)) return false;
    ++frames_, ++settled_;
    work_ += seconds;
    over_ += seconds > kOver * interval;
    if (frames_ < kWindow) return false;
    const double mean = work_ / frames_;
    judged_ = mean;
    // More than half must be over: 8 of 15 step down, 7 do not, so a few stray slow frames change
    // nothing.
    const bool overloaded = over_ * 2 > frames_;
    frames_ = over_ = 0;
    work_ = 0;
    const int last = int(std::size(kSteps)) - 1;
    if (overloaded && step_ < last) {
        ++step_;
        settled_ = 0;
        return true;
    }
    // Pixels cost in proportion to their number: the step up draws (up / now)² times as many.
    if (!overloaded && step_ > 0 && settled_ >= kSettle) {
        // From 0.5 to 0.75 grow is 1.5 and the cost 2.25 times, so the mean must be under about
        // 0.27 of the interval.
        const double grow = double(kSteps[step_ - 1]) / double(kSteps[step_]);
        if (mean * grow * grow < kRoom * interval) {
            --step_;
            settled_ = 0;
            return true;
        }
    }
    return false;
}

} // namespace vk

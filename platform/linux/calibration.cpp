// The calibration scene: instructions, a beat counter, the clicks on the virtual or wall clock, and the
// presses timed by when they happened (finer than their frame), each matched to the nearest click.
#include "platform/linux/calibration.h"

#include "engine/core/actions.h"
#include "engine/core/audio.h"
#include "engine/core/director.h"
#include "engine/core/internal.h"
#include "engine/core/keys.h"
#include "engine/core/layer.h"
#include "engine/base/log.h"
#include "engine/core/sprite.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vk {
namespace {

// A click track is played against the clock, and the presses on it become one offset in
// milliseconds. CalibrationApp passes its save function to the layer. There update plays the
// clicks and notes their times in clicks_, while press files each answer in presses_ under the
// same index. Once the last click's answer time is over, finish takes the median of both lists,
// hands it to save_ and quits after the closing words. done_ ends the run once, whether by finish
// or by the back key.
constexpr const char* kClickSound = "sound/knob.ogg";
constexpr const char* kFont = "Verdana";
// The closing words stay this long before the program ends.
constexpr float kCloseSeconds = 2.5f;

class CalibrationLayer : public Layer {
public:
    static CalibrationLayer* create(std::function<std::string(int)> save) {
        auto* layer = new CalibrationLayer();
        layer->save_ = std::move(save);
        return internal::initAndAutorelease(layer);
    }
    bool init() override {
        if (!Layer::init()) return false;
        const Size w = contentSize();
        // Sizes are given for a height of 768: at 1536 the heading's 40 becomes 80.
        const float scale = w.height / 768;
        auto* heading = Label::create("Press Space on each click", kFont, 40 * scale);
        heading->setPosition(w.width / 2, w.height * 0.65f);
        addChild(heading);
        auto* hint =
            Label::create(std::to_string(CalibrationTrack::kBeats) + " clicks. Escape leaves without saving.",
                          kFont, 22 * scale);
        hint->setPosition(w.width / 2, w.height * 0.55f);
        addChild(hint);
        // A placeholder: setStatus takes the place of its new label from the one it replaces, so
        // one must exist before the first click.
        status_ = Label::create(" ", kFont, 30 * scale);
        status_->setPosition(w.width / 2, w.height * 0.40f);
        addChild(status_);
        // Every beat has its slot from the start, because press may answer a click that has not
        // been played yet.
        presses_.assign(CalibrationTrack::kBeats, -1);
        setTouchEnabled(true);
        setKeyboardEnabled(true);
        setBackKeyEnabled(true);
        Audio::shared().preloadEffect(kClickSound);
        return true;
    }
    void onEnter() override {
        Layer::onEnter();
        start_ = now();
        scheduleUpdate();
    }
    void update(float) override {
        if (done_) return;
        const int64_t t = now();
        const int next = int(clicks_.size());
        // next is both the number of clicks played and the index of the one to come. The time
        // stored is the frame's, not the due time, so a click played late does not make its press
        // look late.
        if (next < CalibrationTrack::kBeats && t >= due(next)) {
            Audio::shared().playEffect(kClickSound);
            clicks_.push_back(t);
            setStatus(std::to_string(next + 1) + " / " + std::to_string(CalibrationTrack::kBeats));
        }
        // next was read before the push above, so the frame that plays the last click cannot also
        // finish. Click 15 is due 11.0 s after start_ and the run finishes from 11.3 s, which
        // leaves time for a late press.
        if (next == CalibrationTrack::kBeats && t >= due(next - 1) + CalibrationTrack::kFarthestMicros)
            finish();
    }
    bool keyPressed(KeyCode key) override {
        // The time of the input, not of this frame; it must count on the same clock as now(),
        // since press subtracts one from the other.
        if (key == keys::kSpace) press(Director::shared().inputMicros());
        return true;
    }
    void ccTouchesBegan(const TouchSet&, TouchEvent*) override { press(Director::shared().inputMicros()); }
    void keyBackClicked() override {
        // After finish the back key does nothing, so the closing words stay and quit is not asked
        // for twice.
        if (done_) return;
        done_ = true;
        log("calibration: left without saving");
        Director::shared().quit();
    }

private:
    static int64_t now() { return Director::shared().backend()->nowMicros(); }
    // Click 3, for example, is due 2.0 + 3 * 0.6 = 3.8 s after start_.
    int64_t due(int click) const {
        return start_ + CalibrationTrack::kLeadInMicros + int64_t(click) * CalibrationTrack::kBeatMicros;
    }
    void setStatus(const std::string& text) {
        // Copied out before the removal, as the old label may not outlive it.
        const Vec2 at = status_->position();
        removeChild(status_);
        status_ = Label::create(text, kFont, 30 * contentSize().height / 768);
        status_->setPosition(at);
        addChild(status_);
    }
    // A press belongs to the nearest click, played or still to come, within half a beat; a click keeps
    // its first press.
    void press(int64_t at) {
        if (done_) return;
        int nearest = -1;
        // One past the limit, so a press exactly 300,000 microseconds away still counts. Halfway
        // between two clicks the strict comparison below leaves it with the earlier one.
        int64_t best = CalibrationTrack::kFarthestMicros + 1;
        for (int i = 0; i < CalibrationTrack::kBeats; ++i) {
            const int64_t click = i < int(clicks_.size()) ? clicks_[size_t(i)] : due(i);
            const int64_t d = std::llabs(at - click);
            if (d < best) best = d, nearest = i;
        }
        // A press whose nearest click is already answered is dropped; it does not pass to the next
        // nearest.
        if (nearest < 0 || best > CalibrationTrack::kFarthestMicros || presses_[size_t(nearest)] >= 0) return;
        presses_[size_t(nearest)] = at;
    }
    void finish() {
        // Set first, so update cannot finish again and no press changes the lists.
        done_ = true;
        int ms = 0;
        if (!medianLatenessMs(clicks_, presses_, ms)) {
            log("calibration: too few presses on the clicks; nothing saved");
            setStatus("Too few presses: nothing saved");
        } else {
            const std::string where = save_ ? save_(ms) : std::string();
            log("calibration: the sound is heard %d ms late%s", ms,
                where.empty() ? " (not saved)" : (" (saved in " + where + ")").c_str());
            setStatus("Offset " + std::to_string(ms) + " ms" + (where.empty() ? " (not saved)" : " saved"));
        }
        // The callback holds nothing of the layer; it reaches the director by itself.
        runAction(Sequence::create(
            {DelayTime::create(kCloseSeconds), CallNode::create([](Node*) { Director::shared().quit(); })}));
    }

    std::function<std::string(int)> save_;
    Label* status_ = nullptr;
    int64_t start_ = 0;
    std::vector<int64_t> clicks_;  // when each click was played
    std::vector<int64_t> presses_; // the first press of each click, -1 for none
    bool done_ = false;
};

} // namespace

bool medianLatenessMs(const std::vector<int64_t>& clicks, const std::vector<int64_t>& presses, int& ms) {
    std::vector<int64_t> late;
    // The shorter list sets the end. A press ahead of its click gives a negative lateness, which
    // counts like the others.
    for (size_t i = 0; i < clicks.size() && i < presses.size(); ++i)
        if (presses[i] >= 0) late.push_back(presses[i] - clicks[i]);
    // Also guarantees that the indexing below has elements; ms is untouched on this path.
    if (int(late.size()) < CalibrationTrack::kLeastTaps) return false;
    std::sort(late.begin(), late.end());
    const size_t n = late.size();
    // With eight values the middle two are late[3] and late[4]: 40,000 and 45,000 give 42,500,
    // which rounds to 43 ms.
    const double median = n % 2 ? double(late[n / 2]) : (double(late[n / 2 - 1]) + double(late[n / 2])) / 2;
    ms = int(std::lround(median / 1000));
    return true;
}

bool CalibrationApp::onLaunched() {
    Director& director = Director::shared();
    director.setAnimationInterval(1.0 / 60.0);
    Scene* scene = Scene::create();
    scene->addChild(CalibrationLayer::create(save_));
    director.runWithScene(scene);
    return true;
}

} // namespace vk

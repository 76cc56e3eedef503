// The unit-test backend: a virtual clock advanced one interval per frame, queued input, a renderer
// that records instead of drawing, and the RAII wiring that resets the engine after each test.
#include "tests/support/test_backend.h"

#include "engine/core/director.h"
#include "engine/base/files.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <cmath>

namespace vk::testing {

// ---- TestRenderer ----

void TestRenderer::addImage(const std::string& path, int width, int height, bool opaque) {
    // Stored under the resolved path, because loadTexture looks images up by full path. Adding a
    // path again replaces its size and opacity.
    images_[resolve(path)] = {width, height, opaque};
}

std::string TestRenderer::resolve(const std::string& source) const {
    return Files::shared().fullPath(source);
}

TextureId TestRenderer::loadTexture(const std::string& fullPath, int& width, int& height) {
    auto it = images_.find(fullPath);
    // An image never added fails with id 0, leaving width and height untouched.
    if (it == images_.end()) return 0;
    width = it->second.width;
    height = it->second.height;
    if (it->second.opaque) opaque_.insert(nextId_);
    textures_[nextId_] = fullPath;
    return nextId_++;
}

TextureId TestRenderer::solidTexture(int, int, Color4 colour) {
    if (colour.a == 255) opaque_.insert(nextId_);
    textures_[nextId_] = "solid";
    return nextId_++;
}

TextureId TestRenderer::textTexture(const std::string& text, const TextStyle& style, int& width,
                                    int& height) {
    if (!fonts_) return 0;
    texts_.push_back(text);
    size_t longest = 0, lines = 1, current = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    // Each byte is 10 wide at size 16, and a line is as high as the size. "ab\nabcd" at size 32
    // has a longest line of 4 and 2 lines, giving 80 by 64. Empty text is 0 wide but still one
    // line high.
    width = int(std::lround(double(longest) * 10 * style.size / 16));
    height = int(std::lround(double(lines) * style.size));
    textures_[nextId_] = "text:" + text;
    return nextId_++;
}

void TestRenderer::destroyTexture(TextureId id) {
    // Ids only count up, so a destroyed one is not handed out again. Quads already recorded keep
    // their own copy of the source name.
    textures_.erase(id);
    opaque_.erase(id);
}

void TestRenderer::clearFrame(Color4) {
    // Only the counts go back to zero; the old records stay in their lists for nextRecord to reuse
    // with their string storage.
    quadCount_ = runCount_ = 0;
    fills_.clear();
}

namespace {
// The next record of a list whose first `count` are in use: an old one reused, else a new one.
template <class T> T& nextRecord(std::vector<T>& list, size_t& count) {
    // Growing the list may move its records, so a returned reference holds only until the next
    // call on the same list. drawRun can keep its run while adding quads because those are in
    // another list.
    if (count == list.size()) list.emplace_back();
    return list[count++];
}
} // namespace

void TestRenderer::drawRun(TextureId texture, Blending blending, const Quad* quads, size_t count) {
    auto it = textures_.find(texture);
    static const std::string unknown = "?";
    const std::string& source = it == textures_.end() ? unknown : it->second;
    DrawnRun& run = nextRecord(runs_, runCount_);
    run.texture = texture;
    run.source = source; // assigned into the old string's storage
    run.blending = blending;
    run.quads = count;
    for (size_t i = 0; i < count; ++i) {
        DrawnQuad& q = nextRecord(quads_, quadCount_);
        q.texture = texture;
        q.source = source;
        q.src = quads[i].src;
        std::copy(quads[i].corners, quads[i].corners + 4, q.corners);
        q.colour = quads[i].colour;
        q.blending = blending;
    }
}

void TestRenderer::fill(const Rect& rect, Color4 colour) {
    // The run count places the fill among the runs: a 2 means it came after two runs of this
    // frame.
    fills_.push_back({rect, colour, runCount_});
}

std::vector<DrawnQuad> TestRenderer::quadsOf(const std::string& source) const {
    // Solid and text textures are recorded under made-up names, so only image names are resolved,
    // just as addImage did.
    const std::string full = source == "solid" || source.rfind("text:", 0) == 0 ? source : resolve(source);
    std::vector<DrawnQuad> out;
    for (const DrawnQuad& q : quads())
        if (q.source == full) out.push_back(q);
    return out;
}

// ---- TestBackend ----

TestBackend::TestBackend(Size window) : window_(window) {}

int64_t TestBackend::nowMicros() const {
    // Rounding the total keeps errors from adding up: three frames of 1/60 s make 50000
    // microseconds, where rounding each frame would give 50001.
    return kStartMicros + std::llround(elapsed_ * 1e6);
}

void TestBackend::waitNextFrame(double intervalSeconds) {
    elapsed_ += intervalSeconds;
    ++frames_;
}

void TestBackend::sendAt(double seconds, InputEvent e) {
    // The time is on the clock's own scale, not relative to the moment of the call; one already
    // past is delivered at the next poll.
    queued_.push_back({kStartMicros + std::llround(seconds * 1e6), e});
}

void TestBackend::pollInput(std::vector<InputEvent>& out) {
    const int64_t now = nowMicros();
    const auto at = [now](const Pending& p) { return p.atMicros < 0 ? now : p.atMicros; };
    // Kept from poll to poll, and sorted in place, so that a test counting allocations sees none here.
    std::vector<Pending>& due = due_;
    due.clear();
    for (auto it = queued_.begin(); it != queued_.end();) {
        // Untimed events carry a negative time, so they are always due.
        if (it->atMicros <= now) {
            due.push_back(*it);
            it = queued_.erase(it);
        } else {
            ++it;
        }
    }
    // In time order; events of the same time (and untimed ones, which count as now) in sending order.
    for (size_t i = 1; i < due.size(); ++i)
        for (size_t j = i; j > 0 && at(due[j]) < at(due[j - 1]); --j)
            std::swap(due[j], due[j - 1]);
    for (const Pending& p : due) {
        out.push_back(p.event);
        // A timed event without a stamp gets its planned time, not the later time of the poll that
        // delivers it.
        if (p.atMicros >= 0 && out.back().atMicros == 0) out.back().atMicros = p.atMicros;
    }
}

bool TestBackend::messageBox(const std::string& message, const std::string& title) {
    boxes_.push_back({message, title});
    return answer_;
}

// ---- LogCapture ----

LogCapture::LogCapture() {
    // The sink holds this object's address, so the destructor must put the previous one back.
    // Nested captures have to end in reverse order.
    previous_ = setLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
}

size_t LogCapture::count(const std::string& text) const {
    return size_t(std::count_if(lines_.begin(), lines_.end(),
                                [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// ---- OrdinaryUser ----

namespace {
constexpr uid_t kNobody = 65534;
} // namespace

OrdinaryUser::OrdinaryUser() {
    if (::geteuid() != 0) return;
    // The group goes first, while the process still has root's right to change it.
    ok_ = ::setegid(kNobody) == 0;
    if (ok_ && ::seteuid(kNobody) != 0) {
        ok_ = false;
        // The group has already changed here, so it is put back before reporting failure.
        if (::setegid(0) != 0) std::abort();
    }
    dropped_ = ok_;
}

OrdinaryUser::~OrdinaryUser() {
    if (dropped_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort(); // the rest would run as nobody
}

// ---- TestEngine ----

TestEngine::TestEngine(Size window) : backend_(window) {
    Director::shared().reset();
    Director::shared().setBackend(&backend_);
}

TestEngine::~TestEngine() {
    // The reset comes while backend_ is still attached, so teardown can reach it; the pointer is
    // cleared before the member dies.
    Director::shared().reset();
    Director::shared().setApplication(nullptr);
    Director::shared().setBackend(nullptr);
}

void TestEngine::frames(int n) {
    for (int i = 0; i < n; ++i)
        Director::shared().step();
}

} // namespace vk::testing

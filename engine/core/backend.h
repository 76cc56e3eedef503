// Everything a backend provides to the engine core: window, clock, input, drawing, text, audio,
// message box and native calls. engine/backend/desktop and engine/backend/headless implement it.
//
// What each backend cannot do is said in one comment at the top of its implementation. Every call has
// an answer on every backend: one with nothing to do for it answers as the defaults here do (no
// pointer to hide, a scale of 1, no keyboard), and a message box it cannot show is logged and answered
// "stay".
#pragma once

#include "engine/base/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vk {

class AudioBackend;
class NativeCalls;

using TextureId = uint32_t; // 0 = no texture

// One input event in window coordinates (origin top left, y down), in arrival order.
struct InputEvent {
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        Back,
        Suspend,
        Resume,
        Quit,
        KeyDown,
        KeyUp
    };
    Kind kind = Kind::Quit;
    int touchId = 0;
    Vec2 window;     // touch position; unused by the other kinds
    int32_t key = 0; // KeyDown, KeyUp: the key (engine/core/keys.h); never a repeat
    // When it happened on the backend's clock (nowMicros), finer than the frame it arrives in; 0 when
    // the backend cannot tell (it then counts as the frame's time).
    int64_t atMicros = 0;
};

// How a label's text is laid out: lines split at '\n'; with a box, lines also wrap at its width.
struct TextStyle {
    std::string font = "Verdana"; // a family name matched to the best installed face
    float size = 16;              // pixels
    Size box;                     // 0 × 0: as large as the text needs
    enum class Align { Left, Center, Right } align = Align::Center;
};

// How a sprite's pixels combine with what is already drawn: Normal covers by alpha; Additive adds
// its colour (times its alpha), for glows, flashes and light.
enum class BlendMode : uint8_t { Normal, Additive };

// What the renderer is asked to do for a run of quads: Normal and Additive as above, or Opaque, no
// blending at all, for an image without a transparent pixel drawn at full opacity (the cheapest way
// to fill pixels, and a full-screen background is most of a frame's pixels).
enum class Blending : uint8_t { Opaque, Normal, Additive };

// One textured quad: src is the texture rectangle in image pixels from the top-left corner; corners
// are where the rectangle's bottom-left, bottom-right, top-right and top-left land, in GL coordinates
// (pixels, origin bottom left); colour multiplies the texels and colour.a carries opacity.
struct Quad {
    Rect src;
    Vec2 corners[4];
    Color4 colour;
};

// The renderer: textures are the backend's. The core hands over every visible sprite as a quad;
// the backend implements the protected part.
class RenderBackend {
public:
    RenderBackend() { run_.reserve(kRunCapacity); }
    virtual ~RenderBackend() = default;

    // Decodes an image file; returns 0 (and no size) when it cannot be read or decoded.
    virtual TextureId loadTexture(const std::string& fullPath, int& width, int& height) = 0;
    // A texture of width × height pixels of one colour (used for missing images and fades).
    virtual TextureId solidTexture(int width, int height, Color4 colour) = 0;
    // Renders text in white on transparent; returns 0 when no font can be found.
    virtual TextureId textTexture(const std::string& text, const TextStyle& style, int& width,
                                  int& height) = 0;
    virtual void destroyTexture(TextureId id) = 0;
    // Whether every pixel of the texture had alpha 255 when it was made (false when unknown).
    virtual bool isOpaque(TextureId id) const {
        (void)id;
        return false;
    }

    // A frame: beginFrame, then quads and fills in painter's order, then endFrame (which presents).
    // Quads of one texture and blending that follow one another reach drawRun together, as one run;
    // anything else in between (another texture or blending, a fill, the frame's end) ends the run,
    // so the painter's order stays exactly as drawn.
    void beginFrame(Color4 clear);
    void drawQuad(TextureId texture, const Rect& src, const Vec2 corners[4], Color4 colour,
                  Blending blending = Blending::Normal);
    // A filled axis-aligned rectangle in GL coordinates (blended by colour.a).
    void fillRect(const Rect& rect, Color4 colour);
    void endFrame();

    // Writes the last finished frame as a PNG; false when there is none or it cannot be written.
    virtual bool saveFrame(const std::string& pngPath) = 0;

    // The size the coming frames are drawn for (the running scene's layout). A renderer whose output
    // has another size scales the picture to fit it; one that cannot ignores this and draws 1:1.
    virtual void setCanvasSize(Size size) { (void)size; }

protected:
    virtual void clearFrame(Color4 clear) = 0;
    // Quads of one texture and blending, in painter's order.
    virtual void drawRun(TextureId texture, Blending blending, const Quad* quads, size_t count) = 0;
    virtual void fill(const Rect& rect, Color4 colour) = 0;
    virtual void presentFrame() = 0;

private:
    // A run of more quads grows its storage once; a play's largest runs (its notes) stay below this.
    static constexpr size_t kRunCapacity = 1024;
    void flushRun();

    // The run being gathered; its storage is kept from frame to frame.
    std::vector<Quad> run_;
    TextureId runTexture_ = 0;
    Blending runBlending_ = Blending::Normal;
};

// What the director asks of the platform once per frame.
class Backend {
public:
    virtual ~Backend() = default;

    // The size scenes lay out for: the window's size when the latest layout began (adoptWindowSize).
    virtual Size windowSize() const = 0;
    // A scene is about to be laid out: windowSize() takes the window's present size. A window whose size
    // changes meanwhile shows the running scene scaled to fit (RenderBackend::setCanvasSize).
    virtual void adoptWindowSize() {}
    // Shows or hides the mouse pointer over the window (nothing where there is none).
    virtual void setPointerVisible(bool visible) { (void)visible; }
    virtual float contentScaleFactor() const { return 1.0f; }
    // Whether the player may press keys (a desktop's keyboard, or a script that sends keys): the game
    // then explains its keys instead of its gestures.
    virtual bool hasKeyboard() const { return false; }

    // The wall clock in microseconds since the epoch; virtual (advanced one interval per frame) headless.
    virtual int64_t nowMicros() const = 0;

    // Appends the input that arrived since the last call, in arrival order.
    virtual void pollInput(std::vector<InputEvent>& out) = 0;
    // Whether the frame about to be stepped will be drawn (headless draws only captured frames).
    virtual bool wantsDraw() const = 0;
    // Such a frame is still left undrawn when it would show the picture of the last drawn frame
    // again (director.h), unless this answers true: the frame is being captured, or the window lost
    // what it showed.
    virtual bool needsRedraw() const { return false; }
    // Waits for the next frame (desktop: vsync or a sleep to the interval; headless: advances the clock).
    virtual void waitNextFrame(double intervalSeconds) = 0;
    // Called after a drawn frame was presented (headless writes its screenshots here).
    virtual void frameDrawn() {}
    // Called instead of drawing a frame whose picture would be the last one again: nothing was
    // presented, so no present waited for the display (the next waitNextFrame has the whole wait).
    virtual void frameUnchanged() {}

    virtual RenderBackend& renderer() = 0;
    virtual AudioBackend& audio() = 0;
    virtual NativeCalls& nativeCalls() = 0;

    // Shows a message box. Returns true when the player chose to quit (desktop offers Quit / Stay on
    // a quit question; headless records the box and returns false).
    virtual bool messageBox(const std::string& message, const std::string& title) = 0;
    // A box the game drew itself was opened (message_box.h): headless and test backends record it.
    virtual void messageBoxShown(const std::string& message, const std::string& title) {
        (void)message, (void)title;
    }
};

} // namespace vk

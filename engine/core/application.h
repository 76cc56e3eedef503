// The application delegate: what the engine calls at start-up and when the program goes to the
// background, returns or quits. The game derives its delegate from it.
#pragma once

namespace vk {

class Backend;

class Application {
public:
    virtual ~Application() = default;
    virtual bool onLaunched() = 0; // the director and backend are ready; run the first scene
    virtual void onBackground() {} // minimised, focus lost, or the app was sent away
    virtual void onForeground() {} // it came back
    virtual void onQuit() {}       // the program is about to end (save what must be kept)
};

// Runs the program: wires the backend into the director (and through it the audio and native
// calls), onLaunched, then frames until the director ends (or, with maxFrames > 0, after that many
// frames), then resets the engine and unwires the backend. Application::onQuit runs for a quit
// event or a quit answer to a message box, not when maxFrames runs out (that ends like a kill).
// Returns the process exit status: 0, or 1 when onLaunched returned false.
int runApplication(Application& app, Backend& backend, long maxFrames = 0);

} // namespace vk

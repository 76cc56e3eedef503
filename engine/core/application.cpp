// runApplication: wires the backend into the engine, launches the delegate and runs the frames.
// At the end the engine is reset, so every scene, texture and cached object is freed before exit.
#include "engine/core/application.h"

#include "engine/core/backend.h"
#include "engine/core/director.h"

namespace vk {

int runApplication(Application& app, Backend& backend, long maxFrames) {
    Director& director = Director::shared();
    director.setBackend(&backend);
    director.setApplication(&app);
    int status = 0;
    if (app.onLaunched()) {
        for (long frame = 0; !director.isEnding() && (maxFrames <= 0 || frame < maxFrames); ++frame)
            director.step();
    } else {
        status = 1;
    }
    director.reset();
    director.setApplication(nullptr);
    director.setBackend(nullptr);
    return status;
}

} // namespace vk

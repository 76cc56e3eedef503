// The engine's message box: shown by the backend; a quit answer ends the program the orderly way.
// With no backend the message goes to the log so that it is not lost.
#include "engine/core/message_box.h"

#include "engine/core/backend.h"
#include "engine/core/director.h"
#include "engine/core/log.h"

namespace vk {

void messageBox(const std::string& message, const std::string& title) {
    Director& director = Director::shared();
    Backend* backend = director.backend();
    if (!backend) {
        log("message box \"%s\": %s", title.c_str(), message.c_str());
        return;
    }
    if (backend->messageBox(message, title)) director.quit();
}

} // namespace vk

// The engine's message box: drawn by the game's look as a modal layer, else shown by the backend; a quit
// answer ends the program the orderly way. With no backend the message goes to the log so that it is not
// lost.
#include "engine/core/message_box.h"

#include "engine/core/backend.h"
#include "engine/core/director.h"
#include "engine/core/internal.h"
#include "engine/core/layer.h"
#include "engine/base/log.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace vk {
namespace {

MessageBoxLook& look() {
    static MessageBoxLook current;
    return current;
}

class MessageBoxLayer;
// The open box, if any (the scene holds it; this only finds it again, and forgets it when it goes).
MessageBoxLayer* g_open = nullptr;

// Holds the look's box: modal, on top of everything, and the taker of the keys the box's own menu
// leaves (Escape answers Stay).
class MessageBoxLayer : public Layer {
public:
    ~MessageBoxLayer() override {
        if (g_open == this) g_open = nullptr;
    }
    static MessageBoxLayer* create() { return internal::initAndAutorelease(new MessageBoxLayer); }
    bool init() override {
        if (!Layer::init()) return false;
        setModal(true);
        setTouchEnabled(true);
        setBackKeyEnabled(true);
        setKeyboardEnabled(true);
        return true;
    }
    void keyBackClicked() override {
        if (answer_) answer_(false);
    }
    bool keyPressed(KeyCode) override { return true; }
    std::function<void(bool)> answer_;
};

} // namespace

void setMessageBoxLook(MessageBoxLook l) {
    look() = std::move(l);
}

bool isQuitQuestion(const std::string& message) {
    std::string lower(message);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("quit") != std::string::npos;
}

bool isMessageBoxOpen() {
    return g_open && g_open->isRunning();
}

void messageBox(const std::string& message, const std::string& title) {
    Director& director = Director::shared();
    Backend* backend = director.backend();
    if (!backend) {
        log("message box \"%s\": %s", title.c_str(), message.c_str());
        return;
    }
    Scene* scene = director.runningScene();
    if (look() && scene && !director.isInTransition()) {
        if (isMessageBoxOpen()) return;
        MessageBoxLayer* box = MessageBoxLayer::create();
        MessageBoxRequest request{message, title, isQuitQuestion(message), nullptr};
        const bool quitQuestion = request.quitQuestion;
        // The answer may come from inside the box's own callbacks: the box leaves the scene after it.
        box->answer_ = [box, quitQuestion](bool quit) {
            if (g_open == box) g_open = nullptr;
            box->removeFromParent();
            if (quit && quitQuestion) Director::shared().quit();
        };
        request.answer = box->answer_;
        if (Layer* drawn = look()(request)) {
            box->addChild(drawn);
            scene->addChild(box, INT_MAX);
            g_open = box;
            backend->messageBoxShown(message, title);
            return;
        }
    }
    if (backend->messageBox(message, title)) director.quit();
}

} // namespace vk

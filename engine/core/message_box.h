// The engine's message box. With a look set (the game draws its boxes in its own style), the box is a
// modal layer over the running scene: nothing behind it hears a touch or a key until it is answered, by a
// click or touch on its buttons, Enter on the lit (safe) choice, or the back key (stay). Without a look,
// or without a running scene, the backend shows it (the desktop's system box; headless records it).
#pragma once

#include <functional>
#include <string>

namespace vk {

class Layer;

// What a look is asked to draw. A quit question offers Quit and Stay; any other box only OK.
struct MessageBoxRequest {
    std::string message, title;
    bool quitQuestion = false;
    // Called by the look's buttons: true for Quit, false for Stay or OK. Closes the box.
    std::function<void(bool quit)> answer;
};

// Builds the box's layer (the engine makes it modal and shows it on top), or answers null to leave the
// box to the backend.
using MessageBoxLook = std::function<Layer*(const MessageBoxRequest& request)>;
void setMessageBoxLook(MessageBoxLook look);

// Whether a message asks to quit (the system's questions say so in their words).
bool isQuitQuestion(const std::string& message);

// Shows the box; a quit question answered with Quit ends the program after onQuit. While a drawn box is
// open a second one is not stacked on it.
void messageBox(const std::string& message, const std::string& title);
// Whether a drawn box is waiting for its answer.
bool isMessageBoxOpen();

} // namespace vk

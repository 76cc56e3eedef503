// The engine's message box, shown by the backend (recorded headless). With no backend the message
// goes to the log.
#pragma once

#include <string>

namespace vk {

// Shows the box; a quit question answered with Quit ends the program after onQuit.
void messageBox(const std::string& message, const std::string& title);

} // namespace vk

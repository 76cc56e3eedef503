// Timed input for headless runs, one event a line:
//   <seconds> down|move|up|cancel <id> <x> <y>     a touch, in window coordinates (origin top left)
//   <seconds> back|suspend|resume|quit             the back key, going away, coming back, closing
//   <seconds> key down|up NAME                     a key by its SDL name (D, Space, Left Shift, Return)
// '#' starts a comment; blank lines are skipped.
#pragma once

#include "engine/core/backend.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

struct ScriptEvent {
    int64_t atMicros = 0; // since the run started
    InputEvent event;
    int line = 0; // in the script, from 1
};

// Parses a whole script. On a bad line returns false with error = "<name>:<line>: <what is wrong>"
// and out untouched. Events come back in file order.
bool parseInputScript(std::string_view text, const std::string& name, std::vector<ScriptEvent>& out,
                      std::string& error);
// Reads and parses a script file (the name in messages is the path).
bool loadInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);

} // namespace vk

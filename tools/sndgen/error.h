// The one failure channel of the sound tool: a message naming the file (and line) that caused it.
// Every step is a build command, so a failure stops the build with that message instead of a bad asset.
#pragma once

#include <stdexcept>
#include <string>

namespace sndgen {

struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& message) {
    throw ToolError(message);
}

} // namespace sndgen

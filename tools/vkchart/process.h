// Running the pipeline's outside programs (fluidsynth, sox, oggenc) without a shell: arguments go to the
// program one by one, so a file name can never become part of a command.
#pragma once

#include <string>
#include <vector>

namespace vkchart {

// Runs argv[0] (looked up on PATH) with its arguments, stdin empty and stdout and stderr into logPath.
// Throws a Failure naming the program when it cannot start, is stopped by a signal or exits non-zero;
// the message carries the last line of its output.
void runProgram(const std::vector<std::string>& argv, const std::string& logPath);

// A fresh folder for intermediate files, removed with everything in it when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace vkchart

// What the desktop host does for the game's host calls: open a web page with xdg-open, and tell the
// free storage of the data folder and the free memory of the machine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Only web pages are opened: any other scheme (file:, javascript:, a bare path) could make the
// desktop's opener run or reveal something on this machine.
bool isWebUrl(std::string_view url);

// Starts argv[0] (looked up in PATH) with the arguments as they are, never through a shell, and does
// not wait for it. Returns the child's process id, or -1 (logged) when it cannot be started.
// Children that have finished are reaped on later calls.
int spawnProgram(const std::vector<std::string>& argv);

class UrlOpener {
public:
    using Spawner = std::function<int(const std::vector<std::string>& argv)>;
    // The default starts "xdg-open URL" with spawnProgram; tests inject their own.
    explicit UrlOpener(Spawner spawn = spawnProgram);
    // Opens a web page; false (one log line) when the URL is refused or the opener cannot start.
    bool open(const std::string& url) const;

private:
    Spawner spawn_;
};

// Free bytes for an unprivileged user on the file system holding dir; 0 (logged) when it cannot be told.
int64_t freeStorageBytes(const std::string& dir);
// Free bytes of main memory; 0 when it cannot be told.
int64_t freeMemoryBytes();

} // namespace vk

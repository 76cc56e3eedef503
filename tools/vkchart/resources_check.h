// Validating a whole resources tree the way the game will use it: the catalogue, every record file and the
// charts it names, headers, events, the music and every sound file, each problem as one line.
#pragma once

#include <string>
#include <vector>

namespace vkchart {

struct CheckReport {
    std::vector<std::string> problems; // one line each, naming the file
    int songs = 0;
    int charts = 0;
    int events = 0;
};

// Reads the tree through the data layer; never throws for bad data, it reports it.
CheckReport checkResources(const std::string& resourceRoot);

} // namespace vkchart

// Names taken from the command line that end up in paths, in record texts and in catalogue XML, and the
// folder layout of a song inside the resources, in one place so every command agrees on it.
#pragma once

#include <string>

namespace vkchart {

// The game builds "NeL_Data/<list>/<list>.nat" and "NeL_Data/<list>/<chart>/<file>" in 256-byte buffers;
// names of this size keep every such path well inside them.
constexpr std::size_t kMaxNameBytes = 64;

// A plain name: 1 to kMaxNameBytes of letters, digits, '_', '-' and '.', not starting with '.' or '-' and
// without "..". Such a name stays one path element, and "p" + name is a valid XML attribute name, which
// the music catalogue needs for chart names. Throws a Failure naming what the name was for.
void requirePlainName(const std::string& name, const char* what);

// The data folder inside the resources, and where a song's files go.
constexpr const char* kDataFolder = "NeL_Data";
std::string songFolder(const std::string& resources, const std::string& listName);
std::string recordPath(const std::string& resources, const std::string& listName);
std::string musicPath(const std::string& resources, const std::string& listName,
                      const std::string& musicFile);

// What vkchart names a song's chart and music by default.
std::string defaultChartName(const std::string& listName);
std::string defaultMusicFile(const std::string& listName);

} // namespace vkchart

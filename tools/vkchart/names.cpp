// Plain-name checks and the song folder layout. A refused name is refused before anything is written,
// so no command ever builds a path from it.
#include "names.h"

#include "failure.h"

#include <algorithm>
#include <cctype>

namespace vkchart {

void requirePlainName(const std::string& name, const char* what) {
    // The checks below count on fail throwing: refuse does not come back, so the first broken rule
    // is the one reported.
    auto refuse = [&](const char* why) {
        fail("the %s \"%.*s\" is not a plain name: %s", what,
             static_cast<int>(std::min<std::size_t>(name.size(), 80)), name.c_str(), why);
    };
    // Has to come first, because front() further down is undefined on an empty string.
    if (name.empty()) refuse("it is empty");
    if (name.size() > kMaxNameBytes)
        fail("the %s is %zu bytes long, more than %zu", what, name.size(), kMaxNameBytes);
    // Taken as unsigned char because isalnum is undefined for negative values, which bytes above
    // 127 can be in a plain char.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.')
            refuse("use only letters, digits, '_', '-' and '.'");
    if (name.front() == '.' || name.front() == '-') refuse("it may not start with '.' or '-'");
    // Single dots inside a name pass, so "a.b" is accepted and "a..b" is refused.
    if (name.find("..") != std::string::npos) refuse("it may not contain \"..\"");
}

std::string songFolder(const std::string& resources, const std::string& listName) {
    return resources + "/" + kDataFolder + "/" + listName;
}

std::string recordPath(const std::string& resources, const std::string& listName) {
    // The list name is used twice: "song" gives NeL_Data/song/song.nat under the resources.
    return songFolder(resources, listName) + "/" + listName + ".nat";
}

std::string musicPath(const std::string& resources, const std::string& listName,
                      const std::string& musicFile) {
    // The music lies beside the record file, directly in the song's folder.
    return songFolder(resources, listName) + "/" + musicFile;
}

std::string defaultChartName(const std::string& listName) {
    return listName;
}

std::string defaultMusicFile(const std::string& listName) {
    return listName + ".ogg";
}

} // namespace vkchart

// File utilities: the read-only resource root, the player's writable directory, whole-file reads.
// Resource paths in the game are relative ("image/bg_title.png", "NeL_Data/list.xml").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vk {

class Files {
public:
    static Files& shared();

    // The folder resources are read from; a trailing '/' is added when missing.
    void setResourceRoot(std::string dir);
    const std::string& resourceRoot() const { return resourceRoot_; }

    // The player's writable folder, always ending in '/'. Defaults to $XDG_DATA_HOME/vinylkeys/
    // (or ~/.local/share/vinylkeys/) and is created, with its parents, on first use.
    void setWritableDir(std::string dir);
    const std::string& writableDir();

    // Full path of a resource: the root followed by the relative path; absolute paths pass unchanged.
    std::string fullPath(std::string_view relative) const;

    // Reads a whole file ("rb"-style modes; the mode is accepted for symmetry with fopen).
    // Returns no bytes when the file is missing, unreadable or empty; never throws.
    std::vector<unsigned char> readAll(const std::string& path, const char* mode = "rb") const;

    bool exists(const std::string& path) const;

private:
    std::string resourceRoot_ = "resources/";
    std::string writableDir_;
    bool writableReady_ = false;
};

} // namespace vk

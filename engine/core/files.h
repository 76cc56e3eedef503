// File utilities: the read-only resource root, the player's writable directory, whole-file reads, and
// writes that replace a file whole or not at all.
// Resource paths in the game are relative ("image/bg_title.png", "NeL_Data/list.xml").
#pragma once

#include <span>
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

    // Reads a whole file into bytes. False, with why set to the system's reason, when it cannot be
    // opened or read; bytes is then left as it was.
    bool readWhole(const std::string& path, std::vector<unsigned char>& bytes, std::string& why) const;

    bool exists(const std::string& path) const;

    // Replaces the file at path with bytes, whole or not at all: they go to a temporary beside it
    // (tempPathFor), reach the disk, and the temporary is renamed over path. On failure the previous
    // file is left as it was, the temporary is removed and one line is logged; answers false.
    static bool writeAtomic(const std::string& path, std::span<const unsigned char> bytes);
    static bool writeAtomic(const std::string& path, std::string_view bytes) {
        return writeAtomic(path,
                           std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    }
    // The temporary writeAtomic writes path's bytes to first.
    static std::string tempPathFor(const std::string& path);
    // Renames from to to; false with why set to the system's reason.
    static bool rename(const std::string& from, const std::string& to, std::string& why);

private:
    std::string resourceRoot_ = "resources/";
    std::string writableDir_;
    bool writableReady_ = false;
};

} // namespace vk

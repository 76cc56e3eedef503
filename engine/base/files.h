// File utilities: the read-only resource root, the player's writable directory, whole-file reads, and
// writes that replace a file whole or not at all, at once or at the end of the frame.
// Resource paths in the game are relative ("image/bg_title.png", "NeL_Data/list.xml").
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class Files {
public:
    static Files& shared();

    // The folder resources are read from; a trailing '/' is added when missing, and a relative folder is
    // made absolute from the working folder.
    void setResourceRoot(std::string dir);
    const std::string& resourceRoot() const { return resourceRoot_; }

    // The player's writable folder, always ending in '/' and made absolute as the resource root is. Defaults
    // to $XDG_DATA_HOME/vinylkeys/ (or ~/.local/share/vinylkeys/) and is created, with its parents, on first
    // use.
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
    // Something is at path, whatever it is (a file, a folder, a link to nothing), or what is there cannot
    // be told: a read of it that fails is then a fault to report, not a file that is missing.
    static bool present(const std::string& path);

    // Replaces the file at path with bytes, whole or not at all: they go to a temporary beside it
    // (tempPathFor), reach the disk, and the temporary is renamed over path. On failure the previous
    // file is left as it was, the temporary is removed and one line is logged (logRepeating: a failure that
    // comes back every frame is not logged every frame); answers false. A write of
    // the same path put off to the frame's end is dropped, as this one is newer.
    static bool writeAtomic(const std::string& path, std::span<const unsigned char> bytes);
    static bool writeAtomic(const std::string& path, std::string_view bytes) {
        return writeAtomic(path,
                           std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    }
    // Writes bytes to a file of their own, whole or not at all, never replacing one: at nameFor(1), or
    // where that is taken nameFor(2), and so on up to nameFor(most). A name counts as taken by whatever
    // is there, even a link to nothing, and is claimed only as the file takes it, so two writers never
    // share one. Answers the path written, or empty with one line logged (every name taken, or the write
    // failed); nothing is then left behind.
    static std::string writeNew(const std::function<std::string(int)>& nameFor, int most,
                                std::span<const unsigned char> bytes);
    static std::string writeNew(const std::function<std::string(int)>& nameFor, int most,
                                std::string_view bytes) {
        return writeNew(nameFor, most,
                        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    }
    // The temporary writeAtomic writes path's bytes to first.
    static std::string tempPathFor(const std::string& path);
    // Removes the temporary a write of path cut short (by a kill or a power loss) left behind, logging
    // one line when there was one; true when there was.
    static bool removeUnfinishedWrite(const std::string& path);
    // The same for a folder of such files (the replays): removes every temporary in it, with one line
    // giving their count; answers the count removed. A folder that is missing or cannot be read has none.
    static size_t removeUnfinishedWrites(const std::string& folder);

    // writeAtomic at the end of this frame (flushFrameWrites): for state that changes many times a frame,
    // such as a dragged slider. A later call for the same path in the frame replaces the bytes, so the
    // last state is what reaches the disk, once.
    void writeAtFrameEnd(const std::string& path, std::span<const unsigned char> bytes);
    // Makes the writes put off to the frame's end; the director calls it as each frame ends.
    void flushFrameWrites();

    // Renames from to to; false with why set to the system's reason.
    static bool rename(const std::string& from, const std::string& to, std::string& why);

private:
    std::string resourceRoot_ = "resources/";
    std::string writableDir_;
    bool writableReady_ = false;
    std::map<std::string, std::vector<unsigned char>, std::less<>> frameWrites_; // by path
};

} // namespace vk

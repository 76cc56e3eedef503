// File utilities on the C++ standard library and POSIX (for the syncs an atomic write needs), so every
// backend shares them.
#include "engine/base/files.h"

#include "engine/base/log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vk {
namespace {
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

// A relative folder is taken from the working folder now, once: what reads the paths later may take
// a relative one from elsewhere (fontconfig takes configuration files from its own folder).
std::string absoluteFolder(std::string dir) {
    if (dir.empty() || dir.front() == '/') return withSlash(std::move(dir));
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    return withSlash(ec ? std::move(dir) : absolute.lexically_normal().string());
}

std::string defaultWritableDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return withSlash(xdg) + "vinylkeys/";
    const char* home = std::getenv("HOME");
    if (home && *home) return withSlash(home) + ".local/share/vinylkeys/";
    return "vinylkeys-data/";
}

// Where the bytes of a write wait until they are complete on the disk.
constexpr const char* kTempSuffix = ".tmp";

// Writes all of bytes to fd, going on after interruptions; false with errno set on failure.
bool writeAll(int fd, std::span<const unsigned char> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes all of bytes to fd, brings them to the disk and closes fd; false with errno set on failure.
bool writeDurably(int fd, std::span<const unsigned char> bytes) {
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    return ::close(fd) == 0;
}

// Gives temp the name path unless something is there already: false with errno EEXIST then. A file
// system without the exclusive rename gets a hard link, which is as exclusive, and the temporary goes.
bool renameExclusive(const std::string& temp, const std::string& path) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    if (::link(temp.c_str(), path.c_str()) != 0) return false;
    ::unlink(temp.c_str());
    return true;
}

// A rename reaches the disk with the folder holding it; without this a power loss could bring the old
// file back. Best effort: the new file is whole either way.
void syncFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

Files& Files::shared() {
    static Files files;
    return files;
}

void Files::setResourceRoot(std::string dir) {
    resourceRoot_ = absoluteFolder(std::move(dir));
}

void Files::setWritableDir(std::string dir) {
    writableDir_ = absoluteFolder(std::move(dir));
    writableReady_ = false;
}

const std::string& Files::writableDir() {
    if (writableDir_.empty()) writableDir_ = absoluteFolder(defaultWritableDir());
    if (!writableReady_) {
        std::error_code ec;
        std::filesystem::create_directories(writableDir_, ec);
        if (ec) log("cannot create the data folder %s: %s", writableDir_.c_str(), ec.message().c_str());
        writableReady_ = true;
    }
    return writableDir_;
}

std::string Files::fullPath(std::string_view relative) const {
    if (!relative.empty() && relative.front() == '/') return std::string(relative);
    return resourceRoot_ + std::string(relative);
}

std::vector<unsigned char> Files::readAll(const std::string& path, const char* mode) const {
    (void)mode; // every read is binary here
    std::vector<unsigned char> bytes;
    std::string why;
    readWhole(path, bytes, why);
    return bytes;
}

bool Files::readWhole(const std::string& path, std::vector<unsigned char>& bytes, std::string& why) const {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    std::vector<unsigned char> read;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        read.insert(read.end(), chunk, chunk + n);
    const bool failed = std::ferror(f);
    const int error = errno;
    std::fclose(f);
    if (failed) {
        why = std::strerror(error);
        return false;
    }
    bytes = std::move(read);
    return true;
}

bool Files::exists(const std::string& path) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool Files::present(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::string Files::tempPathFor(const std::string& path) {
    return path + kTempSuffix;
}

bool Files::writeAtomic(const std::string& path, std::span<const unsigned char> bytes) {
    shared().frameWrites_.erase(path);
    const std::string temp = tempPathFor(path);
    const auto fail = [&](const char* step, int error) {
        ::unlink(temp.c_str());
        logRepeating("cannot save %s (%s: %s); the previous file is kept", path.c_str(), step,
                     std::strerror(error));
        return false;
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("create", errno);
    // The bytes must be on the disk before the rename, or a crash just after it could leave an empty file.
    if (!writeDurably(fd, bytes)) return fail("write", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename", errno);
    syncFolderOf(path);
    return true;
}

std::string Files::writeNew(const std::function<std::string(int)>& nameFor, int most,
                            std::span<const unsigned char> bytes) {
    const std::string first = nameFor(1);
    // The process's own temporary: no other running writer has its id, so one already there is a
    // leftover of an earlier process.
    const std::string temp = first + "." + std::to_string(::getpid()) + kTempSuffix;
    const auto fail = [&](const char* step, int error) {
        ::unlink(temp.c_str());
        log("cannot save %s (%s: %s); nothing is written", first.c_str(), step, std::strerror(error));
        return std::string();
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("create", errno);
    if (!writeDurably(fd, bytes)) return fail("write", errno);
    for (int n = 1; n <= most; ++n) {
        const std::string path = n == 1 ? first : nameFor(n);
        if (renameExclusive(temp, path)) {
            syncFolderOf(path);
            return path;
        }
        if (errno != EEXIST) return fail("rename", errno);
    }
    ::unlink(temp.c_str());
    log("cannot save %s: it and the next %d names are taken; nothing is written", first.c_str(), most - 1);
    return {};
}

bool Files::removeUnfinishedWrite(const std::string& path) {
    const std::string temp = tempPathFor(path);
    if (::unlink(temp.c_str()) == 0) {
        log("removed %s, left by a save cut short; %s is as the last whole save left it", temp.c_str(),
            path.c_str());
        return true;
    }
    // A folder that cannot change (read-only) refuses the unlink before it looks for the name.
    const int error = errno;
    struct stat st;
    if (error != ENOENT && ::lstat(temp.c_str(), &st) == 0)
        log("cannot remove %s, left by a save cut short: %s", temp.c_str(), std::strerror(error));
    return false;
}

size_t Files::removeUnfinishedWrites(const std::string& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return 0;
    size_t removed = 0, kept = 0;
    std::string first, why;
    for (const std::filesystem::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= std::strlen(kTempSuffix) || !name.ends_with(kTempSuffix) || entry.is_directory(ec))
            continue;
        if (::unlink(entry.path().c_str()) == 0) {
            if (removed++ == 0) first = name;
        } else if (kept++ == 0) {
            why = std::strerror(errno);
        }
    }
    if (removed > 0)
        log("removed %zu temporar%s of writes cut short in %s (%s%s)", removed, removed == 1 ? "y" : "ies",
            folder.c_str(), first.c_str(), removed > 1 ? ", ..." : "");
    if (kept > 0)
        log("cannot remove %zu temporar%s of writes cut short in %s: %s", kept, kept == 1 ? "y" : "ies",
            folder.c_str(), why.c_str());
    return removed;
}

void Files::writeAtFrameEnd(const std::string& path, std::span<const unsigned char> bytes) {
    auto it = frameWrites_.find(path);
    if (it == frameWrites_.end()) it = frameWrites_.emplace(path, std::vector<unsigned char>()).first;
    it->second.assign(bytes.begin(), bytes.end());
}

void Files::flushFrameWrites() {
    while (!frameWrites_.empty()) {
        auto node = frameWrites_.extract(frameWrites_.begin());
        writeAtomic(node.key(), node.mapped());
    }
}

bool Files::rename(const std::string& from, const std::string& to, std::string& why) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    why = std::strerror(errno);
    return false;
}

} // namespace vk

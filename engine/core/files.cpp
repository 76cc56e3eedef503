// File utilities on the C++ standard library only, so every backend shares them.
#include "engine/core/files.h"

#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vk {
namespace {
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string defaultWritableDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return withSlash(xdg) + "vinylkeys/";
    const char* home = std::getenv("HOME");
    if (home && *home) return withSlash(home) + ".local/share/vinylkeys/";
    return "vinylkeys-data/";
}
} // namespace

Files& Files::shared() {
    static Files files;
    return files;
}

void Files::setResourceRoot(std::string dir) { resourceRoot_ = withSlash(std::move(dir)); }

void Files::setWritableDir(std::string dir) {
    writableDir_ = withSlash(std::move(dir));
    writableReady_ = false;
}

const std::string& Files::writableDir() {
    if (writableDir_.empty()) writableDir_ = defaultWritableDir();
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
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen(path.c_str(), mode && *mode ? mode : "rb");
    if (!f) return bytes;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    if (std::ferror(f)) bytes.clear();
    std::fclose(f);
    return bytes;
}

bool Files::exists(const std::string& path) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace vk

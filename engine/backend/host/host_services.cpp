// The desktop host's services on POSIX calls: posix_spawnp for the browser, statvfs and sysinfo for
// the sizes. Sizes are 64-bit here; narrowing to what the game stores is the caller's business.
#include "engine/backend/host/host_services.h"

#include "engine/base/log.h"

#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

extern char** environ;

namespace vk {
namespace {

std::vector<int>& children() {
    static std::vector<int> pids;
    return pids;
}

// With WNOHANG, waitpid answers 0 for a child still running, which stays listed. It answers the
// pid for a finished one and -1 on an error such as a child already waited for; both leave the
// list.
void reapFinished() {
    auto& pids = children();
    pids.erase(
        std::remove_if(pids.begin(), pids.end(), [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
        pids.end());
}

int64_t saturatedProduct(uint64_t a, uint64_t b) {
    constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
    // Tested by division because the product itself could wrap. With a = 2^62 and b = 4, kMax / a
    // is 1 and 4 is above it, so the answer is the largest int64_t. The zero test guards the
    // division.
    if (a != 0 && b > kMax / a) return std::numeric_limits<int64_t>::max();
    return int64_t(a * b);
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

bool isWebUrl(std::string_view url) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
        if (startsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
    return false;
}

int spawnProgram(const std::vector<std::string>& argv) {
    reapFinished();
    if (argv.empty()) return -1;
    std::vector<char*> args;
    // The pointers borrow argv's strings, which outlive the spawn call; the cast only suits the
    // char* array it takes.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The argument array has to end in a null pointer.
    args.push_back(nullptr);
    pid_t pid = -1;
    const int err = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    // posix_spawnp returns the error number itself, so strerror gets err and not errno.
    if (err != 0) {
        log("cannot start %s: %s", argv[0].c_str(), std::strerror(err));
        return -1;
    }
    children().push_back(pid);
    return pid;
}

UrlOpener::UrlOpener(Spawner spawn) : spawn_(std::move(spawn)) {}

bool UrlOpener::open(const std::string& url) const {
    if (!isWebUrl(url)) {
        log("not opening \"%s\": only http and https pages are opened", url.c_str());
        return false;
    }
    // An empty spawner counts as a failure to start, as does the -1 that spawnProgram returns.
    return spawn_ && spawn_({"xdg-open", url}) > 0;
}

int64_t freeStorageBytes(const std::string& dir) {
    struct statvfs fs;
    if (statvfs(dir.c_str(), &fs) != 0) {
        log("cannot tell the free space of %s: %s", dir.c_str(), std::strerror(errno));
        return 0;
    }
    // f_bavail counts units of f_frsize, not of f_bsize: 1000 blocks of 4096 give 4096000 bytes.
    return saturatedProduct(fs.f_bavail, fs.f_frsize);
}

int64_t freeMemoryBytes() {
    struct sysinfo info;
    if (sysinfo(&info) != 0) return 0;
    // freeram is counted in units of mem_unit bytes, which need not be 1.
    return saturatedProduct(info.freeram, info.mem_unit);
}

} // namespace vk

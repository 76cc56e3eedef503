// Small helpers the backend tests share: captured log lines, a scratch folder and the fixture folder.
// Plain C++ only, so the host-call and JNI tests use them without linking SDL.
#pragma once

#include "tests/support/test_backend.h"

#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdint>
#include <filesystem>
#include <string>

namespace vk::test {

using vk::testing::LogCapture;

// What Mesa's GL drivers keep for the whole process, which the leak checker cannot trace to a name a
// suppression could match (the driver is unloaded first), is not a leak of ours: while this lives, what
// is allocated is not checked. Only for fixtures that need a GL renderer or a real window; the software
// renderer's tests check the same code with the checker on.
class GlDriverAllocationsUnchecked {
public:
#if defined(__SANITIZE_ADDRESS__)
    GlDriverAllocationsUnchecked() {
        __lsan_disable();
    }
    ~GlDriverAllocationsUnchecked() {
        __lsan_enable();
    }
#else
    GlDriverAllocationsUnchecked() = default;
#endif
    GlDriverAllocationsUnchecked(const GlDriverAllocationsUnchecked&) = delete;
    GlDriverAllocationsUnchecked& operator=(const GlDriverAllocationsUnchecked&) = delete;
};

// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag) {
        path_ = std::filesystem::temp_directory_path() /
                ("vk-" + tag + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string fixture(const std::string& name) {
    return std::string(VK_TEST_DATA_DIR) + "/engine/backend/" + name;
}

} // namespace vk::test

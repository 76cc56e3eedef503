// Small helpers the backend tests share: captured log lines, a scratch folder and the fixture folder.
// Plain C++ only, so the host-call and JNI tests use them without linking SDL.
#pragma once

#include "engine/core/testing/test_backend.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace vk::test {

using vk::testing::LogCapture;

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

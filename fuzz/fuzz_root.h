// A private resource root and writable folder for a fuzzer: inputs are written there as data files (or the
// player's files) and loaded by path, so the fuzzers drive the same code the game runs. The log is
// silenced, as every damaged input logs a line.
#pragma once

#include "engine/base/files.h"
#include "engine/base/log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

class FuzzRoot {
public:
    FuzzRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vk-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
        vk::Files::shared().setResourceRoot(dir_.string());
        vk::Files::shared().setWritableDir((dir_ / "data").string());
        vk::setLogSink([](const std::string&) {});
    }
    ~FuzzRoot() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    FuzzRoot(const FuzzRoot&) = delete;
    FuzzRoot& operator=(const FuzzRoot&) = delete;

    void write(const std::string& relative, const std::uint8_t* data, std::size_t size) const {
        writeFile(dir_ / relative, data, size);
    }
    // The player's writable folder: emptied, then given files one by one.
    void clearData() const {
        std::error_code ec;
        std::filesystem::remove_all(dir_ / "data", ec);
        std::filesystem::create_directories(dir_ / "data", ec);
    }
    void writeData(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        writeFile(dir_ / "data" / name, data, size);
    }
    std::filesystem::path dataPath(const std::string& name) const { return dir_ / "data" / name; }

private:
    static void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    std::filesystem::path dir_;
};

// One root per fuzzer process, removed when the process ends normally.
inline FuzzRoot& root() {
    static FuzzRoot instance;
    return instance;
}

} // namespace fuzz

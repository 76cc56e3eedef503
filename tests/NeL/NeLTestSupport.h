// Shared test helpers for the data layer: a temporary resource root, captured log lines,
// and a byte writer that spells out record files field by field.
#pragma once

#include "engine/base/files.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace nel_test {

// A fresh folder used as the resource root for one test; the previous root comes back afterwards.
class TempRoot {
public:
    TempRoot() : previous_(vk::Files::shared().resourceRoot()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vk-nel-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        dir_ = pattern;
        vk::Files::shared().setResourceRoot(dir_.string());
    }
    ~TempRoot() {
        vk::Files::shared().setResourceRoot(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    // Writes bytes to the resource path relative, making its folders.
    void write(const std::string& relative, const std::vector<unsigned char>& bytes) const {
        const std::filesystem::path path = dir_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void write(const std::string& relative, const std::string& text) const {
        write(relative, std::vector<unsigned char>(text.begin(), text.end()));
    }

private:
    std::string previous_;
    std::filesystem::path dir_;
};

using vk::testing::LogCapture;

// Record-file bytes, little-endian, written in the order the fields stand in the file.
class Bytes {
public:
    Bytes& u8(int value) {
        bytes.push_back(static_cast<unsigned char>(value));
        return *this;
    }
    Bytes& i32(std::int32_t value) {
        const auto v = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(v >> shift));
        return *this;
    }
    // One length byte, then the characters.
    Bytes& text(const std::string& s) {
        u8(static_cast<int>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // bpm, node max count, meter, beat, meter per beat, beat max count, line.
    Bytes& header(int bpm, int meter, int beat, int line = 4) {
        return i32(bpm).i32(100).i32(meter).i32(beat).i32(meter).i32(8).i32(line);
    }
    // bar, tick, lane, sound, length, type.
    Bytes& event(int bar, int tick, int lane, int sound, int length, int type) {
        return i32(bar).u8(tick).u8(lane).u8(sound).u8(length).u8(type);
    }

    std::vector<unsigned char> bytes;
};

} // namespace nel_test

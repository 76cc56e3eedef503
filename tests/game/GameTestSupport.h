// Shared helpers of the game tests: a fresh writable folder per test, whole-file reads and writes, the
// fixture folder, and GameWorld: the test engine with the fixture resources and the game state.
#pragma once

#include "GameMain.h"

#include "NeL/Catalogue.h"

#include "engine/core/director.h"
#include "engine/core/files.h"
#include "engine/core/testing/test_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace game_test {

using Bytes = std::vector<unsigned char>;
using vk::testing::LogCapture;

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(VK_TEST_DATA_DIR) / "game" / name;
}

inline Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A new empty folder as the player's writable folder for one test; removed afterwards.
class TempDataDir {
public:
    TempDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vk-game-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        dir_ = pattern;
        vk::Files::shared().setWritableDir(dir_.string());
    }
    ~TempDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    // The file names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::filesystem::path dir_;
};

// The test engine with a window of the given size, an empty data folder, the fixture resources
// (tests/data/game/resources: a small catalogue; tests/data/game/play: the play scene's charts) and an
// empty catalogue table. start() makes the game state as the logo does; the world deletes it afterwards,
// which the game itself never does.
class GameWorld {
public:
    explicit GameWorld(vk::Size window = {1024, 768}, const std::string& resources = "resources")
        : engine(window) {
        previousRoot_ = vk::Files::shared().resourceRoot();
        vk::Files::shared().setResourceRoot(fixture(resources).string());
        _nel_record_list::__clear();
        engine.renderer().addImage("Defalut.png", 1024, 768);
    }
    ~GameWorld() {
        // Scenes go first: some save the record through m_pGameMain when they are destroyed.
        vk::Director::shared().reset();
        delete m_pGameMain;
        m_pGameMain = nullptr;
        _nel_record_list::__clear();
        vk::Files::shared().setResourceRoot(previousRoot_);
    }
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    CGameMain& start() {
        m_pGameMain = new CGameMain();
        m_pGameMain->gameInit();
        return *m_pGameMain;
    }
    // The audio calls of one name, such as "setMusicVolume".
    std::vector<vk::AudioCall> audio(const std::string& name) { return engine.audio().callsNamed(name); }

    vk::testing::TestEngine engine;
    TempDataDir dir;

private:
    std::string previousRoot_;
};

} // namespace game_test

// Shared helpers of the game tests: a fresh writable folder per test, whole-file reads and writes, the
// fixture folder, look-ups of nodes by the image they show, GameWorld: the test engine with the
// fixture resources and the game state, SceneWorld: what each scene's own test world opens with, and
// expectFade: the timing of a fade between two scenes.
#pragma once

#include "app/GameMain.h"

#include "NeL/Catalogue.h"

#include "engine/core/director.h"
#include "engine/base/files.h"
#include "engine/core/keys.h"
#include "engine/core/sprite.h"
#include "engine/core/texture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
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

// A new empty folder, removed afterwards.
class TempFolder {
public:
    explicit TempFolder(const char* prefix = "vk-game") {
        std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path path;
};

// A new empty folder as the player's writable folder for one test; removed afterwards.
class TempDataDir {
public:
    TempDataDir() { vk::Files::shared().setWritableDir(folder_.path.string()); }

    std::filesystem::path operator/(const std::string& name) const { return folder_.path / name; }
    // The file names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path))
            out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    TempFolder folder_;
};

// The bytes of a record as a save writes them.
inline Bytes recordBytes(const GameRecord& record) {
    const auto* p = reinterpret_cast<const unsigned char*>(&record);
    return Bytes(p, p + sizeof record);
}

// An image a scene shows, at the size of its art, so layouts meet realistic proportions.
struct TestImage {
    const char* path;
    int width, height;
};

// The image a node shows; "" for none.
inline const char* shownImage(const vk::Node* node) {
    auto* sprite = dynamic_cast<const vk::Sprite*>(node);
    return sprite && sprite->texture() ? sprite->texture()->name().c_str() : "";
}

// The first child of parent showing the image, or null.
inline vk::Sprite* spriteOf(const vk::Node* parent, const std::string& image) {
    for (vk::Node* child : parent->children())
        if (image == shownImage(child)) return static_cast<vk::Sprite*>(child);
    return nullptr;
}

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
    // A key pressed and released within one frame, then the frame.
    void press(vk::KeyCode key) {
        engine.backend().send({vk::InputEvent::Kind::KeyDown, 0, {}, key});
        engine.backend().send({vk::InputEvent::Kind::KeyUp, 0, {}, key});
        engine.frames(1);
    }
    // The back key, then a frame.
    void back() {
        engine.backend().key(vk::InputEvent::Kind::Back);
        engine.frames(1);
    }
    // Effects played whose path ends in `tail`.
    size_t effects(const std::string& tail) {
        size_t n = 0;
        for (const vk::AudioCall& call : audio("playEffect"))
            n += call.path.ends_with(tail);
        return n;
    }
    void addImages(std::span<const TestImage> images) {
        for (const TestImage& image : images)
            engine.renderer().addImage(image.path, image.width, image.height);
    }
    // Frames until cond holds, at most `limit`; answers whether it came.
    template <class F> bool until(F cond, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (cond()) return true;
            engine.frames(1);
        }
        return cond();
    }
    // The save record as the file holds it.
    GameRecord savedRecord() const {
        GameRecord record{};
        const Bytes bytes = readBytes(dir / "newData.dat");
        EXPECT_EQ(bytes.size(), sizeof record);
        if (bytes.size() == sizeof record) std::memcpy(&record, bytes.data(), sizeof record);
        return record;
    }

    vk::testing::TestEngine engine;
    TempDataDir dir;

private:
    std::string previousRoot_;
};

// What every scene's test world opens with: a game world, the scene it runs, screen (GL) points as the
// window has them, and start(), which adds the scene's images and makes the game state. A scene's world
// calls start() once what those look for is ready: the resource root the images resolve under, the host.
class SceneWorld {
public:
    explicit SceneWorld(vk::Size window, const std::string& resources = "resources")
        : world(window, resources) {}
    SceneWorld(const SceneWorld&) = delete;
    SceneWorld& operator=(const SceneWorld&) = delete;

    void frames(int n) { world.engine.frames(n); }
    vk::Size size() const { return game->m_winSize; }
    vk::Vec2 at(float fx, float fy) const { return {size().width * fx, size().height * fy}; }
    vk::Vec2 window(vk::Vec2 gl) const { return {gl.x, size().height - gl.y}; }
    // Effects played whose path ends in `tail`.
    size_t effects(const std::string& tail) { return world.effects(tail); }
    // The save record as the file holds it.
    GameRecord savedRecord() const { return world.savedRecord(); }

    GameWorld world;
    CGameMain* game = nullptr;
    vk::Scene* scene = nullptr;

protected:
    void start(std::span<const TestImage> images) {
        world.addImages(images);
        game = &world.start();
    }
};

// Checks a fade away from `from` that started in the frame just run: the old scene shows for the
// first half of `seconds`, the new one from then on, and the fade is over after `seconds` (60 fps).
inline void expectFade(vk::testing::TestEngine& engine, vk::Scene* from, double seconds) {
    vk::Director& director = vk::Director::shared();
    ASSERT_TRUE(director.isInTransition()) << "no fade started";
    const int frames = int(seconds * 60 + 0.5), half = frames / 2;
    engine.frames(half - 1);
    EXPECT_EQ(director.runningScene(), from) << "the old scene left before half the fade";
    engine.frames(1);
    EXPECT_NE(director.runningScene(), from) << "the new scene did not enter at half the fade";
    engine.frames(frames - half - 1);
    EXPECT_TRUE(director.isInTransition()) << "the fade ended before " << seconds << " s";
    engine.frames(1);
    EXPECT_FALSE(director.isInTransition()) << "the fade lasted longer than " << seconds << " s";
}

} // namespace game_test

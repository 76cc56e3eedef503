// libFuzzer target for the save record as CGameMain::GameLoadFile reads it. The first byte chooses the
// files present (bit 0 newData.dat, bit 1 the older data.dat, bit 2 a temporary left by a save cut short,
// bit 3 a folder named newData.dat in place of the file: a record that cannot be read); the rest is split
// in two, the first part for newData.dat and the second for data.dat. Whatever loads must be a record
// the game can use: volumes within 0..1 and knob positions that are numbers. The save that follows
// never touches data.dat, nor a record that could not be read.
#include "app/GameMain.h"

#include "fuzz_root.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {
bool usable(const GameRecord& r) {
    return r.m_fBgmVolume >= 0 && r.m_fBgmVolume <= 1 && r.m_fEffVolume >= 0 && r.m_fEffVolume <= 1 &&
           std::isfinite(r.m_fBgmKnobX) && std::isfinite(r.m_fEffKnobX);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::FuzzRoot& root = fuzz::root();
    root.clearData();
    const unsigned files = data[0];
    const std::uint8_t* rest = data + 1;
    const std::size_t half = (size - 1) / 2;
    if (files & 1) root.writeData(CGameMain::kSaveFileName, rest, half);
    if (files & 2) root.writeData(CGameMain::kOldSaveFileName, rest + half, size - 1 - half);
    if (files & 4) root.writeData(std::string(CGameMain::kSaveFileName) + ".tmp", rest, half / 2);
    const std::filesystem::path record = root.dataPath(CGameMain::kSaveFileName);
    const bool folder = (files & 9) == 8;
    std::error_code ec;
    if (folder) std::filesystem::create_directories(record / "kept", ec);
    const std::filesystem::path old = root.dataPath(CGameMain::kOldSaveFileName);
    const std::vector<unsigned char> oldBytes = vk::Files::shared().readAll(old.string());

    CGameMain game;
    game.m_winSize = {1024, 768};
    if (game.GameLoadFile() && !usable(game.m_record)) __builtin_trap();
    game.GameSaveFile();
    if (vk::Files::shared().readAll(old.string()) != oldBytes) __builtin_trap();
    if (folder && !std::filesystem::is_directory(record / "kept", ec)) __builtin_trap();
    return 0;
}

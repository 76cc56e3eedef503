// libFuzzer target for the save record as CGameMain::GameLoadFile reads it. The first byte chooses the
// files present (bit 0 newData.dat, bit 1 the older data.dat, bit 2 a temporary left by a save cut short);
// the rest is split in two, the first part for newData.dat and the second for data.dat. Whatever loads
// must be a record the game can use: volumes within 0..1 and knob positions that are numbers.
#include "GameMain.h"

#include "fuzz_root.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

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

    CGameMain game;
    game.m_winSize = {1024, 768};
    if (game.GameLoadFile() && !usable(game.m_record)) __builtin_trap();
    return 0;
}

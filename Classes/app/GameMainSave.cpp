// The save record on disk: newData.dat in the writable folder, taken over once from the older data.dat.
// A save replaces the file whole or not at all; a damaged file is kept aside, never overwritten unseen,
// and one that cannot be read at all is never written over.
#include "app/GameMain.h"

#include "engine/base/files.h"
#include "engine/base/log.h"

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace {
constexpr const char* kDamagedSuffix = ".bad"; // a record that could not be read, kept for the player

// Knob x as a fraction of the window width on the first start; the 1024-wide layout puts the slider
// further right than the others.
constexpr double kKnobPercent1024 = 76.8;
constexpr double kKnobPercentOther = 74.8;

std::string savePath(const char* name) {
    return vk::Files::shared().writableDir() + name;
}

// Damaged: the bytes are wrong. Unreadable: something is there but cannot be read (its rights, an I/O
// error, a folder), so what it holds is unknown and may be every best the player has.
enum class ReadResult { Missing, Unreadable, Damaged, Read };

// Reads a whole record from path into out; a failed read leaves out untouched. why tells why.
ReadResult readRecord(const std::string& path, GameRecord& out, std::string& why) {
    if (!vk::Files::present(path)) return ReadResult::Missing;
    std::vector<unsigned char> bytes;
    if (!vk::Files::shared().readWhole(path, bytes, why)) return ReadResult::Unreadable;
    if (bytes.size() < sizeof out) {
        why = std::to_string(bytes.size()) + " of " + std::to_string(sizeof out) + " bytes";
        return ReadResult::Damaged;
    }
    std::memcpy(&out, bytes.data(), sizeof out);
    return ReadResult::Read;
}
} // namespace

float CGameMain::freshKnobX() const {
    const double percent = m_winSize.width == 1024 ? kKnobPercent1024 : kKnobPercentOther;
    return static_cast<float>(m_winSize.width * percent / 100.0);
}

void CGameMain::repairRecordValues(const std::string& path) {
    // A volume outside 0..1 (or not a number) would reach the mixer and the slider as it is, and be
    // saved again; each such field starts afresh, the rest of the record is the player's.
    std::string repaired;
    const auto repair = [&repaired](float& value, bool good, float fresh, const char* name) {
        if (good) return;
        value = fresh;
        repaired += repaired.empty() ? name : std::string(", ") + name;
    };
    GameRecord& r = m_record;
    repair(r.m_fBgmKnobX, std::isfinite(r.m_fBgmKnobX), freshKnobX(), "m_fBgmKnobX");
    repair(r.m_fEffKnobX, std::isfinite(r.m_fEffKnobX), freshKnobX(), "m_fEffKnobX");
    repair(r.m_fBgmVolume, r.m_fBgmVolume >= 0.0f && r.m_fBgmVolume <= 1.0f, 1.0f, "m_fBgmVolume");
    repair(r.m_fEffVolume, r.m_fEffVolume >= 0.0f && r.m_fEffVolume <= 1.0f, 1.0f, "m_fEffVolume");
    if (!repaired.empty())
        vk::log("%s holds damaged values in %s; they start afresh, the rest of the record is kept",
                path.c_str(), repaired.c_str());
}

void CGameMain::makeFreshRecord() {
    m_record = GameRecord{};
    for (auto& row : m_record.m_nBestRate)
        for (int32_t& rate : row)
            rate = GameRecord::kNeverPlayed;
    m_record.m_bShowPlayHelp = 1;
    m_record.m_bJogInfoSeen = 0;
    m_record.m_fBgmKnobX = freshKnobX();
    m_record.m_fEffKnobX = m_record.m_fBgmKnobX;
    m_record.m_bVibration = 1;
    m_record.m_fBgmVolume = 1.0f;
    m_record.m_fEffVolume = 1.0f;
}

void CGameMain::GameSaveFile() {
    if (m_bRecordUnreadable) return;
    vk::Files::writeAtomic(savePath(kSaveFileName), recordBytes());
}

void CGameMain::GameSaveFileAtFrameEnd() {
    if (m_bRecordUnreadable) return;
    vk::Files::shared().writeAtFrameEnd(savePath(kSaveFileName), recordBytes());
}

bool CGameMain::keepUnreadableRecord(const std::string& path, const std::string& why) {
    if (!m_bRecordUnreadable)
        vk::log("%s cannot be read (%s); it is left as it is and nothing will be saved while it cannot be "
                "read: this run's results last until the game ends",
                path.c_str(), why.c_str());
    m_bRecordUnreadable = 1;
    return false;
}

std::span<const unsigned char> CGameMain::recordBytes() const {
    return std::span(reinterpret_cast<const unsigned char*>(&m_record), sizeof m_record);
}

bool CGameMain::GameLoadFile() {
    std::string why;
    const std::string path = savePath(kSaveFileName);
    // A save cut short (the game killed mid-write) leaves its temporary; the record is the last whole one.
    vk::Files::removeUnfinishedWrite(path);
    switch (readRecord(path, m_record, why)) {
    case ReadResult::Read:
        m_bRecordUnreadable = 0;
        repairRecordValues(path);
        return true;
    case ReadResult::Unreadable:
        return keepUnreadableRecord(path, why); // the newer record, even unread, outranks data.dat
    case ReadResult::Damaged: {
        // Moved, not deleted: the player's results may still be recoverable from it.
        const std::string aside = path + kDamagedSuffix;
        std::string renameWhy;
        if (vk::Files::rename(path, aside, renameWhy)) {
            vk::log("%s cannot be read (%s); moved to %s, starting from the older record or afresh",
                    path.c_str(), why.c_str(), aside.c_str());
        } else {
            vk::log("%s cannot be read (%s) nor moved aside (%s); starting from the older record or afresh",
                    path.c_str(), why.c_str(), renameWhy.c_str());
        }
        break;
    }
    case ReadResult::Missing:
        break;
    }

    // data.dat is only ever read: the next save writes newData.dat.
    const std::string oldPath = savePath(kOldSaveFileName);
    GameRecord old;
    const ReadResult oldRead = readRecord(oldPath, old, why);
    // A newData.dat written while data.dat cannot be read would take its place for good.
    if (oldRead == ReadResult::Unreadable) return keepUnreadableRecord(oldPath, why);
    m_bRecordUnreadable = 0;
    if (oldRead == ReadResult::Damaged)
        vk::log("%s cannot be read (%s); left as it is, starting afresh", oldPath.c_str(), why.c_str());
    if (oldRead != ReadResult::Read) return false;
    std::memset(m_record.m_nBestScore, 0, sizeof m_record.m_nBestScore);
    std::memset(m_record.m_nBestRate, 0, sizeof m_record.m_nBestRate);
    m_oldRecord = old;
    transData();
    repairRecordValues(oldPath);
    return true;
}

void CGameMain::transData() {
    GameRecord& to = m_record;
    const GameRecord& from = m_oldRecord;
    std::memcpy(to.m_nBestScore, from.m_nBestScore, sizeof to.m_nBestScore);
    std::memcpy(to.m_reserved200, from.m_reserved200, sizeof to.m_reserved200);
    to.m_bShowPlayHelp = from.m_bShowPlayHelp;
    to.m_bJogInfoSeen = from.m_bJogInfoSeen;
    to.m_reserved206 = from.m_reserved206;
    std::memcpy(to.m_reserved207, from.m_reserved207, sizeof to.m_reserved207);
    to.m_reserved257 = from.m_reserved257;
    std::memcpy(to.m_nBestRate, from.m_nBestRate, sizeof to.m_nBestRate);
    to.m_fBgmKnobX = from.m_fBgmKnobX;
    to.m_fEffKnobX = from.m_fEffKnobX;
    to.m_bVibration = from.m_bVibration;
    to.m_fBgmVolume = from.m_fBgmVolume;
    to.m_fEffVolume = from.m_fEffVolume;
    to.m_reserved480 = from.m_reserved480;
    to.m_reserved481 = from.m_reserved481;
}

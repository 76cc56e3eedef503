// The bridge from vkchart to the data layer. The data layer reads relative paths under one resource root
// and keeps what it loads in class-wide tables, so every use goes through a session that sets the root.
#include "nel_reader.h"

#include "failure.h"
#include "output_file.h"
#include "process.h"

#include "NeL/NeL.h"
#include "NeL/RecordList.h"
#include "engine/base/files.h"
#include "engine/base/log.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace vkchart {

namespace {

std::vector<std::string>& caughtLog() {
    static std::vector<std::string> lines;
    return lines;
}

// The name the copied record file gets under the temporary root.
constexpr const char* kCopiedListName = "record";

} // namespace

NeLSession::NeLSession(const std::string& resourceRoot) : previousRoot_(vk::Files::shared().resourceRoot()) {
    vk::Files::shared().setResourceRoot(resourceRoot);
    caughtLog().clear();
    previousSink_ = vk::setLogSink([](const std::string& line) { caughtLog().push_back(line); });
}

NeLSession::~NeLSession() {
    vk::setLogSink(previousSink_);
    vk::Files::shared().setResourceRoot(previousRoot_);
}

std::vector<std::string> NeLSession::takeLog() {
    std::vector<std::string> lines;
    lines.swap(caughtLog());
    return lines;
}

std::string NeLSession::lastLog(const std::string& fallback) {
    return caughtLog().empty() ? fallback : caughtLog().back();
}

void loadRecordFile(const std::string& path, const std::string& chartName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) fail("%s: no such record file", path.c_str());
    const TemporaryFolder root;
    const std::string copy = root.path() + "/NeL_Data/" + kCopiedListName + "/" + kCopiedListName + ".nat";
    createParentFolders(copy);
    std::filesystem::copy_file(path, copy, error);
    if (error) fail("%s: cannot read the record file: %s", path.c_str(), error.message().c_str());
    NeLSession session(root.path());
    CNeL nel;
    if (nel.RecordLoad(CVTString(kCopiedListName), CVTString(chartName.c_str()), CVTString("Piano")) != 0) {
        std::string why = session.lastLog("the loader refused it");
        // The loader names the copy; the user knows the file by its own name.
        const std::string copied =
            std::string("NeL_Data/") + kCopiedListName + "/" + kCopiedListName + ".nat";
        for (std::size_t at; (at = why.find(copied)) != std::string::npos;)
            why.replace(at, copied.size(), "it");
        fail("%s: not a readable record file (%s)", path.c_str(), why.c_str());
    }
}

ChartHeader headerFromLoaded(const CRecordData& data) {
    ChartHeader h;
    // The loader holds the file's whole-number bpm as a float; back in an int it is that number again.
    h.bpm = static_cast<int>(std::clamp<double>(data.GetInfoBpm(), INT_MIN, INT_MAX));
    h.nodeMaxCnt = data.GetInfoNodeMxCnt();
    h.meter = data.GetInfoMeter();
    h.beat = data.GetInfoBeat();
    h.meterPerBeat = data.GetInfoMeterPerBeat();
    h.beatMaxCnt = data.GetInfoBeatMxCnt();
    h.line = data.GetInfoLine();
    return h;
}

Chart chartFromLoaded(const CRecordData& data) {
    Chart chart;
    chart.name = data.GetDataName().c_str();
    chart.music = data.GetBgmName().c_str();
    chart.header = headerFromLoaded(data);
    for (int i = 0; i < data.GetSelCnt(); ++i) {
        const CSel* s = data.GetSel(i);
        chart.events.push_back(
            ChartEvent{s->m_nBar, s->m_nTick, s->m_nLane, s->m_nSound, s->m_nLength, s->m_nType});
    }
    return chart;
}

PlayChart playChartFromLoaded(const CRecordData& data) {
    PlayChart play{data.GetInfoMsPerBeat(), data.GetInfoBeat(), data.GetInfoLine(), {}};
    play.events = chartFromLoaded(data).events;
    return play;
}

int visitCatalogueChart(const std::string& resourceRoot, const std::string& song,
                        const std::function<void(const CRecordData&)>& visit) {
    const NeLSession session(resourceRoot);
    _nel_record_list::__clear();
    CNeL nel;
    nel.Create(true);
    const _c_name list = _nel_record_list::GetRecordListNameList();
    int number = -1;
    for (int i = 0; i < list.GetCnt(); ++i)
        if (list.GetName(i).c_str() == song) number = i;
    if (number >= 0) {
        const CVTString listName = list.GetName(number);
        if (nel.RecordLoad(listName, _nel_record_list::GetRecordDataName(listName, 0), CVTString("Piano")) ==
            0)
            if (const CRecordData* chart = CRecordList::GetRecordData()) visit(*chart);
    }
    nel.__deleteRec();
    _nel_record_list::__clear();
    return number;
}

} // namespace vkchart

// Reading record files and catalogues the way the game does, through the data layer: CNeL::RecordLoad for
// record files, CNeL::Create for the catalogue. Their log lines are caught and become vkchart's messages.
#pragma once

#include "chart.h"
#include "perfect_play.h"

#include <functional>
#include <string>
#include <vector>

class CRecordData;

namespace vkchart {

// The resource root the data layer reads from, and its log lines, for as long as the object lives.
class NeLSession {
public:
    explicit NeLSession(const std::string& resourceRoot);
    ~NeLSession();
    NeLSession(const NeLSession&) = delete;
    NeLSession& operator=(const NeLSession&) = delete;

    // The data layer's log lines since the session began (or since the last take), oldest first.
    std::vector<std::string> takeLog();
    // The last log line, or fallback when there is none.
    std::string lastLog(const std::string& fallback);

private:
    std::string previousRoot_;
    std::function<void(const std::string&)> previousSink_;
};

// Loads the record file at path (anywhere; it is copied under a temporary resource root, since the
// loader only opens "NeL_Data/<name>/<name>.nat"), choosing the chart named chartName. The charts then
// sit in CRecordList's tables. Throws a Failure with the loader's reason when it refuses the file.
void loadRecordFile(const std::string& path, const std::string& chartName);

// The loaded chart's header as vkchart's model.
ChartHeader headerFromLoaded(const CRecordData& data);
// The loaded chart as vkchart's model (events, header, names); sample entries are not carried.
Chart chartFromLoaded(const CRecordData& data);
// The loaded chart as the perfect player reads it.
PlayChart playChartFromLoaded(const CRecordData& data);

// The catalogue song named `song` under resourceRoot, found as the game finds it (catalogue order), with
// its first chart loaded and shown to `visit`; the data layer's tables are emptied afterwards. Answers the
// song's place in the catalogue, -1 when it lists no such song; `visit` is not called when the chart
// cannot be loaded.
int visitCatalogueChart(const std::string& resourceRoot, const std::string& song,
                        const std::function<void(const CRecordData&)>& visit);

} // namespace vkchart

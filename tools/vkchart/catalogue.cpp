// Writing the catalogue XML by hand: the shapes are tiny and fixed, and writing the bytes ourselves keeps
// the files identical from build to build. Only plain names get here, so nothing needs escaping.
#include "catalogue.h"

#include "failure.h"
#include "names.h"
#include "output_file.h"

namespace vkchart {

namespace {

// list.xml has attributes p1, p2 and p3: a song has at most three charts.
constexpr std::size_t kMaxChartsPerSong = 3;

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

void requireSong(const CatalogueSong& song) {
    requirePlainName(song.listName, "song name");
    if (song.charts.empty() || song.charts.size() > kMaxChartsPerSong)
        fail("the song %s has %zu charts; the catalogue holds 1 to %zu", song.listName.c_str(),
             song.charts.size(), kMaxChartsPerSong);
    for (std::size_t i = 0; i < song.charts.size(); ++i) {
        requirePlainName(song.charts[i].name, "chart name");
        requirePlainName(song.charts[i].music, "music file name");
        for (std::size_t k = 0; k < i; ++k)
            if (song.charts[k].name == song.charts[i].name)
                fail("the song %s names the chart %s twice", song.listName.c_str(),
                     song.charts[i].name.c_str());
    }
}

} // namespace

std::string listXml(const std::vector<CatalogueSong>& songs) {
    std::string xml = std::string(kDeclaration) + "<package>\n";
    for (const CatalogueSong& song : songs) {
        requireSong(song);
        xml += "    <record";
        for (std::size_t i = 0; i < song.charts.size(); ++i)
            xml += " p" + std::to_string(i + 1) + "=\"" + song.charts[i].name + "\"";
        xml += ">" + song.listName + "</record>\n";
    }
    return xml + "</package>\n";
}

std::string instrumentXml() {
    return std::string(kDeclaration) + "<instrument>\n    <list p0=\"" + kInstrument +
           "\" />\n</instrument>\n";
}

std::string bgmXml(const std::vector<CatalogueSong>& songs) {
    std::string xml = std::string(kDeclaration) + "<bgm>\n";
    for (const CatalogueSong& song : songs) {
        requireSong(song);
        xml += "    <list";
        for (const CatalogueChart& c : song.charts)
            xml += " p" + c.name + "=\"" + c.music + "\"";
        xml += ">" + song.listName + "</list>\n";
    }
    return xml + "</bgm>\n";
}

void writeCatalogue(const std::string& resources, const std::vector<CatalogueSong>& songs) {
    const std::string folder = resources + "/" + kDataFolder + "/";
    // Build all three first, so a refused name leaves the old catalogue untouched.
    const std::string list = listXml(songs), instrument = instrumentXml(), bgm = bgmXml(songs);
    writeFileAtomically(folder + "list.xml", list);
    writeFileAtomically(folder + "instrument.xml", instrument);
    writeFileAtomically(folder + "bgm.xml", bgm);
}

} // namespace vkchart

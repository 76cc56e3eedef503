// The three catalogue files the game reads its song list from: list.xml (songs and their charts),
// instrument.xml (the built-in instrument) and bgm.xml (each chart's music file).
#pragma once

#include <string>
#include <vector>

namespace vkchart {

struct CatalogueChart {
    std::string name;
    std::string music; // file name inside the song's folder
};

struct CatalogueSong {
    std::string listName;
    std::vector<CatalogueChart> charts; // 1 to 3; the first is the one the game plays
};

// The built-in instrument every chart plays its keys on.
constexpr const char* kInstrument = "Piano";

std::string listXml(const std::vector<CatalogueSong>& songs);
std::string instrumentXml();
std::string bgmXml(const std::vector<CatalogueSong>& songs);

// Writes all three into <resources>/NeL_Data/. Names must be plain (requirePlainName); throws otherwise.
void writeCatalogue(const std::string& resources, const std::vector<CatalogueSong>& songs);

} // namespace vkchart

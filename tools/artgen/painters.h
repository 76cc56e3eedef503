// The painters a recipe line can name, and what they receive: the line, and the files to write.
// Each image family lives in one paint_*.cpp; the table in painters.cpp maps recipe names to them.
#pragma once

#include "canvas.h"
#include "recipe.h"

#include <string>

namespace artgen {

struct BuildContext {
    std::string outDir;     // the resources folder
    std::string songsFile;  // catalogue of song titles and composers, for the covers
    std::string framesFile; // the frame table the atlases are drawn around
};

// The outputs of one recipe item, written by index in the order the recipe lists them.
class Outputs {
public:
    Outputs(const Item& item, const BuildContext& context) : item_(item), context_(context) {}

    std::size_t count() const { return item_.outputs.size(); }
    void expect(std::size_t n) const;
    void save(std::size_t index, const Canvas& canvas);
    const BuildContext& context() const { return context_; }
    std::size_t written() const { return written_; }

private:
    const Item& item_;
    const BuildContext& context_;
    std::size_t written_ = 0;
};

using Painter = void (*)(const Item&, Outputs&);

// A blank image of the item's w= by h= size (checked to be sensible).
Canvas canvasFor(const Item& item);

// Throws for a painter name no family provides.
Painter findPainter(const std::string& name, const Params& where);

// Runs every item of a recipe; checks that each item wrote all its outputs and read all its keys.
void buildRecipe(const std::string& recipePath, const BuildContext& context);

// Families.
void paintButtonPair(const Item&, Outputs&);
void paintButtonSingle(const Item&, Outputs&);
void paintLabelPair(const Item&, Outputs&);
void paintLabelSingle(const Item&, Outputs&);
void paintHeadingImage(const Item&, Outputs&);
void paintDigits(const Item&, Outputs&);
void paintRank(const Item&, Outputs&);
void paintJudgment(const Item&, Outputs&);

void paintSplash(const Item&, Outputs&);
void paintTitleBackground(const Item&, Outputs&);
void paintTitleLogo(const Item&, Outputs&);
void paintOptionsBackground(const Item&, Outputs&);
void paintSelectBackground(const Item&, Outputs&);
void paintResultBackground(const Item&, Outputs&);
void paintDim(const Item&, Outputs&);
void paintLight(const Item&, Outputs&);
void paintPanelImage(const Item&, Outputs&);
void paintRule(const Item&, Outputs&);
void paintInfoPanel(const Item&, Outputs&);

void paintRecord(const Item&, Outputs&);
void paintDial(const Item&, Outputs&);
void paintModeArc(const Item&, Outputs&);
void paintJog(const Item&, Outputs&);
void paintArrowPair(const Item&, Outputs&);
void paintSliderTrack(const Item&, Outputs&);
void paintSliderFill(const Item&, Outputs&);
void paintKnob(const Item&, Outputs&);
void paintLevelLabelPair(const Item&, Outputs&);

void paintPlayBackground(const Item&, Outputs&);
void paintJudgmentLine(const Item&, Outputs&);
void paintAtlas(const Item&, Outputs&);

void paintHowToPlay(const Item&, Outputs&);
void paintInformation(const Item&, Outputs&);
void paintCallout(const Item&, Outputs&);

void paintCovers(const Item&, Outputs&);

} // namespace artgen

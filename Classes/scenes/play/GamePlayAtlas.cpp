// The rectangles the play scene cuts from its two atlases: note frames (notes, strips, target circles,
// and from "image/note_eff.png" the hit effects) and interface frames (gauge, fever, pause button). They
// come from the frame table the art is drawn to ("image/play_frames.txt"), so the game, the art and its
// tests share one list.
#include "scenes/play/GamePlay.h"

#include "engine/base/atlas_table.h"
#include "engine/core/director.h"

namespace {
constexpr const char* kFrameTable = "image/play_frames.txt";

// The table is in atlas pixels; a display with a content scale above 1 uses atlases drawn that much
// smaller in points.
vk::Rect scaled(const vk::Rect& r, float csf) {
    auto f = [csf](float v) { return v > 0 ? v / csf : v; };
    return vk::Rect(f(r.origin.x), f(r.origin.y), f(r.size.width), f(r.size.height));
}
} // namespace

// A missing or damaged table has been logged by the loader; its frames are empty and draw nothing.
void CGamePlay::initFrames() {
    const vk::AtlasTable table = vk::AtlasTable::load(kFrameTable);
    const float csf = vk::Director::shared().contentScaleFactor();
    for (int i = 0; i < kNoteFrames; ++i)
        m_noteFrame[i] = scaled(table.rect("note", i), csf);
    for (int i = 0; i < kUiFrames; ++i)
        m_uiFrame[i] = scaled(table.rect("ui", i), csf);
}

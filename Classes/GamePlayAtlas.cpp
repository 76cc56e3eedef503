// The rectangles the play scene cuts from its two atlases: note frames (notes, strips, target circles,
// and from "image/note_eff.png" the hit effects) and interface frames (gauge, fever, pause button). The
// art generator draws the atlases to these rectangles, in atlas pixels from the top-left corner.
#include "GamePlay.h"

#include "engine/core/director.h"

namespace {
struct FrameRect {
    int x, y, w, h;
};

constexpr FrameRect kNoteFrameTable[CGamePlay::kNoteFrames] = {
    {0, 323, 46, 46},   {48, 323, 46, 46},  {96, 323, 46, 46},   {144, 323, 46, 46},  {192, 323, 46, 46},
    {240, 323, 46, 46}, {288, 323, 46, 46}, {336, 323, 46, 46},  {0, 371, 46, 46},    {48, 371, 46, 46},
    {96, 371, 46, 46},  {144, 371, 46, 46}, {296, 175, 44, 117}, {342, 175, 44, 117}, {342, 175, 44, 117},
    {210, 371, 16, 46}, {192, 465, 16, 46}, {0, 465, 46, 46},    {48, 465, 46, 46},   {96, 465, 46, 46},
    {144, 465, 46, 46}, {0, 0, 94, 94},     {94, 0, 94, 94},     {188, 0, 94, 94},    {282, 0, 94, 94},
    {376, 0, 94, 94},   {0, 94, 94, 94},    {94, 94, 94, 94},    {188, 94, 94, 94},   {282, 94, 94, 94},
    {376, 94, 94, 94},  {0, 188, 94, 94},   {94, 188, 94, 94},   {188, 188, 94, 94},  {282, 188, 94, 94},
    {376, 188, 94, 94}, {0, 282, 94, 94},   {94, 282, 94, 94},   {188, 282, 94, 94},  {944, 0, 80, 80},
    {0, 0, 0, 0},       {332, 0, 50, 50},   {384, 0, 50, 50},    {436, 0, 50, 50},    {0, 376, 94, 94},
    {94, 376, 94, 94},  {188, 376, 94, 94}, {296, 175, 44, 58},
};

// The interface frames the game uses; the others stay empty.
struct UiFrame {
    int id;
    FrameRect rect;
};
constexpr UiFrame kUiFrameTable[] = {
    {1, {202, 0, 128, 17}},    {2, {202, 19, 128, 17}},   {3, {202, 38, 128, 17}},  {7, {74, 101, 72, 72}},
    {8, {148, 101, 72, 72}},   {9, {222, 101, 72, 72}},   {10, {296, 101, 72, 72}}, {11, {0, 175, 72, 72}},
    {12, {74, 175, 72, 72}},   {13, {148, 175, 72, 72}},  {14, {222, 175, 72, 72}}, {28, {0, 0, 99, 99}},
    {29, {101, 0, 99, 99}},    {49, {0, 101, 72, 72}},    {50, {370, 101, 72, 72}}, {51, {0, 249, 72, 72}},
    {52, {74, 249, 72, 72}},   {53, {148, 249, 72, 72}},  {54, {222, 249, 72, 72}}, {55, {0, 419, 146, 12}},
    {56, {148, 419, 139, 12}}, {57, {289, 419, 131, 12}}, {58, {0, 433, 121, 12}},  {59, {123, 433, 110, 13}},
    {60, {235, 433, 97, 13}},  {61, {334, 433, 82, 13}},  {62, {418, 433, 64, 13}}, {63, {0, 447, 40, 16}},
};

// The tables are in atlas pixels; a display with a content scale above 1 uses atlases drawn that much
// smaller in points.
vk::Rect scaled(const FrameRect& r, float csf) {
    auto f = [csf](int v) { return v > 0 ? float(v) / csf : float(v); };
    return vk::Rect(f(r.x), f(r.y), f(r.w), f(r.h));
}
} // namespace

void CGamePlay::initFrames() {
    const float csf = vk::Director::shared().contentScaleFactor();
    for (int i = 0; i < kNoteFrames; ++i)
        m_noteFrame[i] = scaled(kNoteFrameTable[i], csf);
    for (vk::Rect& r : m_uiFrame)
        r = vk::Rect();
    for (const UiFrame& f : kUiFrameTable)
        m_uiFrame[f.id] = scaled(f.rect, csf);
}

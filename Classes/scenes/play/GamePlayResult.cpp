// The result screen: the five judgment counts, the maximum combo, score and best score, the accuracy's
// rank letter with its sound, and the best accuracy and score kept in the save record for the song.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include "engine/core/actions.h"
#include "engine/base/log.h"
#include "engine/core/menu.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr const char* kNewBestImage = "image/ui_font_newbest.png";
// A game over lights the same room as a win, in a cold cast: the room's warm lamps turn to blue-grey.
constexpr vk::Color3 kColdCast{104, 134, 186};
constexpr float kNewBestTilt = -5;
constexpr float kNewBestPulse = 1.08f, kNewBestPulseSeconds = 0.6f;

struct Rank {
    float above; // the accuracy must exceed this (S: reach it)
    bool orEqual;
    const char* image;
    const char* sound;
};
// From the top; the first whose condition holds. A play with no judgment has no accuracy and gets F.
constexpr Rank kRanks[] = {
    {96, true, "image/rank_s2.png", "sound/rank_s_a.ogg"},
    {86, false, "image/rank_a2.png", "sound/rank_s_a.ogg"},
    {66, false, "image/rank_b2.png", "sound/rank_b_c.ogg"},
    {41, false, "image/rank_c2.png", "sound/rank_b_c.ogg"},
    {1, false, "image/rank_d2.png", "sound/rank_d_f.ogg"},
};
constexpr Rank kRankF{0, false, "image/rank_f2.png", "sound/rank_d_f.ogg"};

const Rank& rankOf(float accuracy) {
    for (const Rank& r : kRanks)
        if (r.orEqual ? accuracy >= r.above : accuracy > r.above) return r;
    return kRankF;
}

vk::Sprite* addScaled(vk::Node* layer, const char* image, vk::Vec2 anchor, vk::Vec2 at) {
    vk::Sprite* sprite = vk::Sprite::create(image);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    m_pGameMain->setMainScale(sprite, false);
    layer->addChild(sprite);
    return sprite;
}
} // namespace

float CGamePlay::resultAccuracy(bool gameOver) const {
    if (gameOver) return 0;
    const int64_t total = int64_t(m_nCntPerfect) + m_nCntGreat + m_nCntGood + m_nCntBad + m_nCntMiss;
    if (total == 0) return std::numeric_limits<float>::quiet_NaN();
    const int64_t weighted =
        7 * int64_t(m_nCntPerfect) + 5 * int64_t(m_nCntGreat) + 3 * int64_t(m_nCntGood) + int64_t(m_nCntBad);
    // Multiplied before dividing, so that a whole percentage comes out exact at the rank edges.
    return float(double(weighted) * 100 / double(7 * total));
}

void CGamePlay::setPlayResult(bool gameOver) {
    CGameMain& game = *m_pGameMain;
    vk::Layer* layer = m_pResultLayer;
    const vk::Size w = win();
    const vk::Vec2 centre(0.5f, 0.5f), topLeft(0, 1), bottomRight(1, 0);

    vk::Sprite* background = vk::Sprite::create("image/bg_result.png");
    background->setPosition(w.width / 2, w.height / 2);
    background->setScale(game.getWidthScale());
    layer->addChild(background);
    addScaled(layer, "image/bg_select_light.png", centre, {w.width / 2, w.height * 85 / 100});
    if (gameOver) {
        // The room again, in the cold cast, over the warm room and the warm light behind the title.
        vk::Sprite* cold = vk::Sprite::create("image/bg_result.png");
        cold->setPosition(background->position());
        cold->setScale(game.getWidthScale());
        cold->setColor(kColdCast);
        layer->addChild(cold, 0, kResultColdTag);
    }
    addScaled(layer, gameOver ? "image/ui_font_gameover.png" : "image/ui_font_result.png", centre,
              {w.width / 2, w.height * 85 / 100});
    vk::Sprite* info =
        addScaled(layer, "image/ui_result_info.png", centre, {w.width * 29 / 100, w.height * 50 / 100});
    info->setScaleX(game.getWidthScale());
    if (!game.m_pszJacketPath.empty()) {
        vk::Sprite* jacket = vk::Sprite::create(game.m_pszJacketPath);
        jacket->setPosition(w.width * 29 / 100, w.height * 65 / 100);
        // The card grows with the height; the jacket above its divider may not grow faster, or on a wide
        // window it runs down over the divider.
        jacket->setScale(std::min(game.getWidthScale(), game.getHeightScale()));
        layer->addChild(jacket);
    }
    vk::Sprite* bar = vk::Sprite::create("image/ui_result_bar.png");
    bar->setPosition(w.width * 29 / 100, w.height * 59 / 100);
    bar->setScale(game.getWidthScale());
    layer->addChild(bar);

    static constexpr const char* kRowLabels[] = {"image/ui_font_perfect.png", "image/ui_font_great.png",
                                                 "image/ui_font_good.png", "image/ui_font_bad.png",
                                                 "image/ui_font_miss.png"};
    const int counts[] = {m_nCntPerfect, m_nCntGreat, m_nCntGood, m_nCntBad, m_nCntMiss};
    for (int i = 0; i < 5; ++i) {
        const float y = w.height * (57 - 4.2f * float(i)) / 100;
        addScaled(layer, kRowLabels[i], topLeft, {w.width * 4 / 100, y});
        game.setDrawNumber(layer, 0, counts[i], topLeft, {w.width * 30 / 100, y}, 2);
    }
    addScaled(layer, "image/ui_font_maxcombo.png", topLeft, {w.width * 4 / 100, w.height * 35 / 100});
    game.setDrawNumber(layer, 0, m_nMaxCombo, topLeft, {w.width * 30 / 100, w.height * 35 / 100}, 2);
    addScaled(layer, "image/ui_font_score.png", bottomRight, {w.width * 55 / 100, w.height * 52 / 100});
    game.setDrawNumber(layer, 1, m_nScore, centre, {w.width * 56 / 100, w.height * 48 / 100}, 2);
    addScaled(layer, "image/ui_font_best.png", bottomRight, {w.width * 55 / 100, w.height * 40 / 100});
    game.setDrawNumber(layer, 1, m_nShownBestScore, centre, {w.width * 56 / 100, w.height * 35 / 100}, 2);

    const float accuracy = resultAccuracy(gameOver);
    const Rank& rank = rankOf(accuracy);
    reportPlayResult(rank.image);
    game.m_pAudio->playEffect(rank.sound);
    addScaled(layer, rank.image, centre, {w.width * 82 / 100, w.height * 50 / 100});

    const float y = w.height * 13 / 100;
    vk::Menu* menu = buttonMenu(
        {
            {"select", {w.width * 30 / 100, y}, kResultSelectTag},
            {"home", {w.width * 12 / 100, y}, kResultTitleTag},
            {"replay", {w.width * 48 / 100, y}, kResultRetryTag},
        },
        &CGamePlay::btn_Result);
    // Enter goes back to the song list, the way most players leave; the arrows move to the others. The
    // key goes through btn_Result, so it waits for the over-delay as a touch does.
    menu->setKeyItem(static_cast<vk::MenuItemImage*>(menu->childByTag(kResultSelectTag)), true);
    layer->addChild(menu, 0, kResultMenuTag);

    const int lp = game.m_nCurLp, slot = game.m_nCurSlot;
    if (lp >= 0 && lp < GameRecord::kLps && slot >= 0 && slot < GameRecord::kSlots) {
        int32_t& bestRate = game.m_record.m_nBestRate[lp][slot];
        if (float(bestRate) < accuracy) bestRate = int32_t(accuracy); // NaN compares false: kept
        int32_t& bestScore = game.m_record.m_nBestScore[lp][slot];
        if (bestScore < m_nShownBestScore) {
            bestScore = m_nShownBestScore;
            addNewBestMark();
        }
    } else {
        vk::log("play: song row LP %d slot %d is outside the save record; the bests are not kept", lp, slot);
    }
    game.GameSaveFile();

    m_nCntPerfect = m_nCntGreat = m_nCntGood = m_nCntBad = m_nCntMiss = 0;
    m_nReadyCount = 0;
}

// Beside the SCORE caption, on the row the score's digits hang from, tilted like a sticker and beating
// gently, so the player sees at once that this score is now the song's best.
void CGamePlay::addNewBestMark() {
    const vk::Size w = win();
    vk::Sprite* mark =
        addScaled(m_pResultLayer, kNewBestImage, {0.5f, 0.5f}, {w.width * 41 / 100, w.height * 54.2f / 100});
    mark->setTag(kResultNewBestTag);
    mark->setRotation(kNewBestTilt);
    const float scale = mark->scale();
    mark->runAction(vk::RepeatForever::create(
        vk::Sequence::create({vk::ScaleTo::create(kNewBestPulseSeconds, scale * kNewBestPulse),
                              vk::ScaleTo::create(kNewBestPulseSeconds, scale)})));
}

void CGamePlay::btn_Result(vk::Ref* sender) {
    if (!m_bOverDelayDone) return;
    switch (static_cast<vk::Node*>(sender)->tag()) {
    case kResultTitleTag:
        leavePlay(PlayExit::kTitle);
        break;
    case kResultRetryTag:
        leavePlay(PlayExit::kRetry);
        break;
    case kResultSelectTag:
        leavePlay(PlayExit::kSongList);
        break;
    default:
        break;
    }
}

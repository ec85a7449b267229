/*
 * Settles a finished battle and shows its result. SetOpenPopUp drives the work: it withdraws the
 * revive offer, lets OnReset bring quests, best values and totals in globalsingleton up to date,
 * pays a clear and then saves everything together. The inherited isclear chooses between the
 * defeat and the clear branch and must be set before opening. A second SetOpenPopUp returns at
 * once through isonceopen until start() resets it. The buttons afterwards share the result or load
 * another scene.
 */
#include "screens/gameoverpopup.h"

#include <string>

#include "battle/gamemgr.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "screens/alivepopupmgr.h"
#include "state/globalsingleton.h"
#include "state/saturate.h"
#include "ui/object_names.h"

namespace {

// The fallback is static because a reference is returned: an index past the list must still refer
// to a string that outlives the call.
const std::string& word(size_t n) {
    static const std::string none;
    const auto& w = globalsingleton::Instance().words;
    return n < w.size() ? w[n] : none;
}

const std::string& message_text(size_t n) {
    static const std::string none;
    const auto& m = globalsingleton::Instance().messages;
    return n < m.size() ? m[n] : none;
}

void set_text(const std::vector<pb::ui_text*>& texts, size_t i, const std::string& t) {
    if (i < texts.size() && texts[i]) texts[i]->set_text(t);
}

// The highest tier reached of a family, highest first; null below them all.
struct tier {
    int32_t threshold;
    const char* achievement;
};

// Takes the first match, so a table must run from the highest threshold down. A score total of 150
// fails 10000 and 1000 and stops at 100, "Veteran"; with the table reversed it would stop at 30,
// "Rookie".
template <size_t N>
const char* highest_tier(const tier (&tiers)[N], int32_t value) {
    for (const tier& t : tiers)
        if (value >= t.threshold) return t.achievement;
    return nullptr;
}

constexpr tier k_score_tiers[] = {{10000, "Legendary"}, {1000, "Elite"}, {100, "Veteran"}, {30, "Rookie"}};
constexpr tier k_kill_tiers[] = {{1000, "Monster Slayer"}, {100, "Monster Killer"}, {10, "Monster Hunter"}};
constexpr tier k_combo_tiers[] = {{100, "Combo master"}, {10, "Combo mania"}};

pb::game_services* signed_in_games() {
    pb::game_services* games = pb::services().games.get();
    return games && games->signed_in() ? games : nullptr;
}

}  // namespace

void gameoverpopup::start() {
    baseui::start();
    isonceopen = false;
}

void gameoverpopup::SetLanguage() {
    const globalsingleton& g = globalsingleton::Instance();
    set_text(texts, 3, word(0));
    set_text(texts, 4, std::to_string(g.nowstage + 1) + " " + word(30));
    set_text(texts, 5, word(31));
}

void gameoverpopup::SetOpenPopUp() {
    if (isonceopen) return;
    // The revive offer ends with the battle: it can take no currency now.
    if (pb::game_object* o = pb::find_object(objectnames::alivepopup))
        if (auto* revive = o->get_component<alivepopupmgr>()) revive->SetActivePopUpPanel(false);
    baseui::SetOpenPopUp();
    // Must come before the save below, which would otherwise store the totals and records as they
    // stood before this battle.
    OnReset();

    globalsingleton& g = globalsingleton::Instance();
    if (panels[0]) panels[0]->set_active(!isclear);
    if (panels[1]) panels[1]->set_active(isclear);
    if (isclear) {
        set_text(texts, 2, word(29));
        PlaySFX(sfxmgr::gamewin);
        g.wstate = 1;
        g.totalcash = sat_add(g.totalcash, k_clear_reward);
        if (pb::game_services* games = pb::services().games.get()) games->report_score("Campain Rank", g.nowstage + 1);
        if (pb::game_object* o = pb::find_object(objectnames::gamemgr))
            if (auto* gm = o->get_component<gamemgr>()) gm->ResetCashText();
    } else {
        set_text(texts, 2, word(13));
        PlaySFX(sfxmgr::gameover);
    }
    StopSFX(sfxmgr::gamebgm);
    StopSFX(sfxmgr::rain);
    isonceopen = true;
    // The reward and the cleared stage land together: a kill between two
    // saves would leave the reward paid and the stage not cleared.
    (void)g.SaveDataAndState();  // a failed save is logged by the store; the result still shows
    // Comes after the save, so the result has been handed to the store before an ad is put up.
    if (g.gmode == globalsingleton::infinity_mode)
        if (pb::interstitial_ads* ads = pb::services().interstitial.get(); ads && ads->is_ready()) ads->show();
}

void gameoverpopup::OnReset() {
    globalsingleton& g = globalsingleton::Instance();
    g.CheckQuest(quest_kind::battle, -1);
    g.CheckQuest(quest_kind::battle_with_unit, g.nowunit);
    // Both comparisons come before the best values are overwritten; afterwards they would be equal
    // and no record would show. The test is strict: 120 against a best of 100 is a record, 120
    // against 120 is not.
    const bool newscore = g.nowscore > g.bestscore;
    const bool newturns = g.nowturncount > g.bestturncount;
    if (newscore) g.bestscore = g.nowscore;
    if (newturns) g.bestturncount = g.nowturncount;
    set_text(texts, 0, word(14) + ": " + std::to_string(g.bestscore));
    set_text(texts, 1, word(15) + ": " + std::to_string(g.nowscore));
    ShowRecords(newscore, newturns);
    // Added before ReportResults, which sends totalscore and picks the score tier from it.
    g.totalscore = sat_add(g.totalscore, g.nowscore);
    if (pb::game_services* games = signed_in_games()) ReportResults(*games);
}

void gameoverpopup::ReportResults(pb::game_services& games) {
    const globalsingleton& g = globalsingleton::Instance();
    games.report_score("Survival Rank", g.nowturncount);
    games.report_score("Socre Rank", g.nowscore);
    games.report_score("ATP Rank", g.totalscore);
    // One tier per family is unlocked in a call: a totalscore of 1500 gives "Elite" and neither
    // "Veteran" nor "Rookie". A family still below its lowest threshold yields null and is
    // skipped.
    for (const char* a : {highest_tier(k_score_tiers, g.totalscore), highest_tier(k_kill_tiers, g.totalmonsterkill),
                          highest_tier(k_combo_tiers, g.totalcombook)})
        if (a) games.unlock_achievement(a);
    if (g.totalcombook >= 1) games.unlock_achievement("Combo Attack");
}

// An endless battle ranks by turns survived and score: the result shows the
// turns too, and marks each record this battle broke.
void gameoverpopup::ShowRecords(bool newscore, bool newturns) {
    const globalsingleton& g = globalsingleton::Instance();
    const bool endless = g.gmode == globalsingleton::infinity_mode;
    const auto& w = g.battlewords;
    const auto entry = [&w](size_t i) { return i < w.size() ? w[i] : std::string{}; };
    isnewscore = newscore;
    // OnReset raises bestturncount whatever the mode, but the turns record is marked only in an
    // endless battle, where the turns row is visible.
    isnewturns = endless && newturns;
    if (turnsrow) turnsrow->set_active(endless);
    set_text(texts, 7, entry(3) + ": " + std::to_string(g.nowturncount));
    set_text(texts, 8, entry(2));
    set_text(texts, 9, entry(2));
    if (texts.size() > 8 && texts[8]) texts[8]->owner().set_active(isnewscore);
    if (texts.size() > 9 && texts[9]) texts[9]->owner().set_active(isnewturns);
}

std::string gameoverpopup::BragText() {
    const globalsingleton& g = globalsingleton::Instance();
    int32_t number = 0;
    std::string text;
    // A mode that matches neither branch leaves the text empty, so the result is the hashtag and
    // the link alone.
    if (g.gmode == globalsingleton::campain_mode) {
        number = g.nowstage + 1;
        text = message_text(6);
    } else if (g.gmode == globalsingleton::infinity_mode) {
        number = g.nowscore;  // the score the player made
        text = message_text(5);
    }
    const std::string digits = std::to_string(number);
    // Every '#' in the message stands for the number: "Stage #!" with 12 becomes "Stage 12!". The
    // search goes on behind the inserted digits. The hashtag is appended only after the loop,
    // since its own '#' signs would be replaced too.
    for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + digits.size()))
        text.replace(at, 1, digits);
    text += "#Pellbrook! #";
    text += k_download_link;
    return text;
}

void gameoverpopup::ShareScreenshot() { start_routine(ShareE()); }

pb::routine gameoverpopup::ShareE() {
    // The screenshot must show this popup: wait for the frame to be drawn.
    co_await pb::end_of_frame();
    // sampleMessage is read here, after the wait, so it must be set before ShareScreenshot is
    // called and left alone until the frame ends.
    if (pb::screenshot_share* share = pb::services().share.get())
        share->share(k_screenshot_file, sampleMessage, "");
    else
        PB_LOG_WARN("sharing: no sharing service on this platform");
}

void gameoverpopup::LeaveTo(std::string_view scene) {
    pb::engine& e = pb::engine::current();
    if (e.has_scene(scene))
        e.load_scene(scene);
    else
        PB_LOG_WARN("result: scene \"%.*s\" is not available", static_cast<int>(scene.size()), scene.data());
}

void gameoverpopup::ButtonFuntion(const std::string& btnname, const std::string& /*tagname*/) {
    const globalsingleton& g = globalsingleton::Instance();
    if (btnname == "sharebtn") {
        sampleMessage = BragText();
        ShareScreenshot();
    } else if (btnname == "titlebtn") {
        if (g.gmode == globalsingleton::campain_mode)
            LeaveTo("campainmap");
        else if (g.gmode == globalsingleton::infinity_mode)
            LeaveTo("title");
    }
}

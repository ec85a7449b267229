/*
 * Plays the battle by queuing pointer events one frame at a time. bot_frame builds a single player
 * on its first call and passes each frame to before_frame, which handles in order a button
 * release, a pull under way, the popups and a turn that is ready. For such a turn choose runs
 * trial on candidate pulls in forked copies and ranks the returned outcomes with turn_value;
 * make_plan turns the winner into screen points and feed queues its events. before_frame leaves
 * running the frame to its caller, while trial steps the engine itself.
 */
#include "bot/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/gamemgr.h"
#include "battle/monster/monstermgr.h"
#include "battle/monster/monsterobj.h"
#include "battle/unit/unitcontrol.h"
#include "bot/forked_trials.h"
#include "platform/app/app.h"
#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "state/globalsingleton.h"
#include "ui/baseui.h"
#include "ui/object_names.h"

namespace bot {

namespace {

constexpr float k_frame = 1.0f / 60.0f;
// The pull: pressed on the unit, moved evenly over this many frames, released
// with the last move (as the script's `pull` does).
constexpr int k_pull_frames = 8;
// Frames a popup is left to open before the bot presses one of its buttons,
// and to close after.
constexpr int k_popup_settle = 40;
// Frames without a turn of the player's before the run counts as stuck.
constexpr int k_stuck_frames = 20000;

template <class T>
T* find(pb::engine& e, const char* name) {
    pb::game_object* o = e.find(name);
    return o ? o->get_component<T>() : nullptr;
}

pb::vec2 world_to_screen(pb::engine& e, pb::vec2 w) { return e.main_camera().world_to_screen(w); }

}  // namespace

// Two kills, 30 damage, 10 hit points lost, threat 1.5 and 400 frames give 200 + 30 - 20 - 6 - 4 =
// 200. The frame term is at most 15 in a full trial, so it mainly separates pulls that did equally
// well.
double turn_value(const turn_outcome& o) {
    double v = 100.0 * o.kills + o.damage - 2.0 * o.hp_lost - 4.0 * o.threat - 0.01 * o.frames;
    if (!o.launched) v -= 1000.0;
    if (o.dead) v -= 1.0e6;
    if (o.cleared) v += 1.0e6;
    return v;
}

// The arithmetic wraps in 64 bits, and the odd factor keeps different seeds different. The same
// seed draws the same pulls.
player::player(const bot_def& def) : def_(def), rng_(def.seed * 0x9E3779B97F4A7C15ull + 12345u) {}

int player::plan::last_frame() const {
    // With tap_at 20 and hold 10 the last event falls on frame 38; without a tap it is the release
    // on frame 8.
    return p.tap_at < 0 ? k_pull_frames : k_pull_frames + p.tap_at + p.hold;
}

player::plan player::make_plan(pb::engine& e, const pull& p) const {
    plan pl;
    pl.p = p;
    pl.frame = 0;
    const pb::camera& cam = e.main_camera();
    pb::vec2 unit = cam.position;
    if (pb::game_object* u = e.find("unit")) unit = u->position();
    const float a = p.angle * 3.14159265f / 180.0f;
    // The launch goes opposite to the pull.
    const pb::vec2 pullv{-std::cos(a) * p.strength, -std::sin(a) * p.strength};
    pb::vec2 from = unit, to = unit + pullv;
    // A finger stays on the screen: where the pull would leave it, the press
    // starts further in (the game takes a drag begun anywhere on the field).
    const float margin = 0.2f;
    const float half_w = cam.visible_width() * 0.5f - margin, half_h = cam.visible_height() * 0.5f - margin;
    // Gives the offset that brings both ends inside lo to hi. With limits -3 and 3 and ends -2.5
    // and -3.5 it is 0.5, and it is 0 when both already fit.
    const auto shift_into = [&](float lo, float hi, float v0, float v1) {
        const float low = std::min(v0, v1), high = std::max(v0, v1);
        if (low < lo) return lo - low;
        if (high > hi) return hi - high;
        return 0.0f;
    };
    const pb::vec2 shift{shift_into(cam.position.x - half_w, cam.position.x + half_w, from.x, to.x),
                         shift_into(cam.position.y - half_h, cam.position.y + half_h, from.y, to.y)};
    // Both ends move by the same shift, so the length and direction of the pull are unchanged.
    from = from + shift;
    to = to + shift;
    pl.start = world_to_screen(e, from);
    pl.end = world_to_screen(e, to);
    // The tap in flight: anywhere on the field off the buttons; the middle.
    pl.tap = world_to_screen(e, cam.position + pb::vec2{0.0f, 0.8f});
    return pl;
}

// Frame 0 presses, frames 1 to 8 move (frame 4 is halfway), and frame 8 also releases. tap_at has
// to be 1 or more, since frame 8 belongs to the release branch and a press due there would not be
// sent.
void player::feed(pb::engine& e, plan& pl) {
    pb::input_state& in = e.input();
    const int f = pl.frame;
    if (f == 0) {
        in.push({pb::input_event_kind::pointer_down, pl.start});
    } else if (f <= k_pull_frames) {
        const float t = static_cast<float>(f) / k_pull_frames;
        const pb::vec2 at = pl.start + (pl.end - pl.start) * t;
        in.push({pb::input_event_kind::pointer_move, at});
        if (f == k_pull_frames) in.push({pb::input_event_kind::pointer_up, pl.end});
    } else if (pl.p.tap_at >= 0) {
        if (f == k_pull_frames + pl.p.tap_at) in.push({pb::input_event_kind::pointer_down, pl.tap});
        if (f == k_pull_frames + pl.p.tap_at + pl.p.hold) in.push({pb::input_event_kind::pointer_up, pl.tap});
    }
    ++pl.frame;
}

void player::step(pb::engine& e) const {
    // The front door's frame, without drawing. A window's sound device is left
    // alone in a copy (its thread did not come along).
    e.step_frame(k_frame);
    if (def_.headless) {
        pb::audio().set_app_paused(e.input().app_paused());
        pb::audio().update(k_frame);
    }
}

// The search draws angles of 8 to 172 degrees and strengths of 0.4 to 1.2, with a tap three times
// in four. Each draw advances rng_, so changing their number or order changes what a seed plays.
pull player::random_pull() {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    pull p;
    if (def_.random_player) {
        // A player who pulls anywhere upwards, as hard as it happens, and taps whenever.
        p.angle = 180.0f * unit(rng_);
        p.strength = 0.25f + 0.95f * unit(rng_);
        if (unit(rng_) < 0.5f) {
            p.tap_at = 1 + static_cast<int>(90.0f * unit(rng_));
            p.hold = 1 + static_cast<int>(40.0f * unit(rng_));
        }
    } else {
        p.angle = 8.0f + 164.0f * unit(rng_);
        p.strength = 0.4f + 0.8f * unit(rng_);
        if (unit(rng_) < 0.75f) {
            p.tap_at = 2 + static_cast<int>(60.0f * unit(rng_));
            p.hold = 2 + static_cast<int>(30.0f * unit(rng_));
        }
    }
    return p;
}

// Plays the pull for real on the engine it is given and so changes the game; choose calls it only
// inside a forked copy.
turn_outcome player::trial(pb::engine& e, const pull& p) const {
    turn_outcome out;
    auto* gm = find<gamemgr>(e, "gamemgr");
    auto* unit = find<unitcontrol>(e, "unit");
    auto* mm = find<monstermgr>(e, "monstermgr");
    if (!gm || !unit || !mm) return out;
    const int hp0 = unit->myhp;
    // -1 marks a slot that was empty or dead at the start, so the count below passes over it.
    std::vector<int> hp(mm->monsterlist.size(), -1);
    for (size_t i = 0; i < hp.size(); ++i)
        if (monsterobj* m = mm->Slot(static_cast<int>(i)); m && m->monstate != monsterobj::mon_dead) hp[i] = m->nowhp;

    plan pl = make_plan(e, p);
    int f = 0;
    for (; f < k_trial_frames; ++f) {
        feed(e, pl);
        step(e);
        if (gm->IsOver() || PanelOpen(e, objectnames::alivepopup)) break;
        // Latched once the turn state leaves game_myturn. A ready turn alone cannot end the trial,
        // as it also holds before the shot.
        if (globalsingleton::Instance().tstate != globalsingleton::game_myturn) out.launched = true;
        if (pl.done() && out.launched && gm->IsPlayerTurnReady()) break;
        // feed goes on counting frames after the plan's last event; with no tap that is frame 8,
        // so the trial gives up when frame reaches 14.
        if (pl.done() && !out.launched && pl.frame > pl.last_frame() + 5) break;  // the pull did not launch
    }
    out.frames = f;
    // A monster of the turn's start that is gone now was killed (endless mode
    // counts no kills of its own).
    for (size_t i = 0; i < hp.size(); ++i) {
        if (hp[i] < 0) continue;
        monsterobj* m = mm->Slot(static_cast<int>(i));
        const int now = m && m->monstate != monsterobj::mon_dead ? m->nowhp : 0;
        // A kill counts all the hit points the monster had left; one that gained hit points counts
        // as 0 rather than negative.
        out.damage += std::max(0, hp[i] - now);
        if (now == 0) ++out.kills;
    }
    // What the monsters left standing threaten: attack per turn of countdown.
    for (size_t i = 0; i < mm->monsterlist.size(); ++i)
        if (monsterobj* m = mm->Slot(static_cast<int>(i)); m && m->monstate != monsterobj::mon_dead && m->nowhp > 0)
            out.threat += static_cast<float>(m->nowatk) / static_cast<float>(std::max(1, m->nowcooltime));
    out.hp_lost = std::max(0, hp0 - unit->myhp);
    out.cleared = gm->IsCleared();
    // A cleared stage overrules death, so turn_value's two large terms do not cancel out.
    out.dead = !out.cleared && unit->unitstate == unitcontrol::unit_dead;
    return out;
}

pull player::choose(pb::engine& e) {
    std::vector<pull> candidates;
    if (have_best_) candidates.push_back(best_);  // last turn's best often still works
    while (static_cast<int>(candidates.size()) < def_.candidates) candidates.push_back(random_pull());
    // Without forks, or with one candidate, nothing is tried: the first pull is played and best_
    // stays as it was.
    if (!pb::forked_trials_supported() || candidates.size() == 1) return candidates.front();
    auto results = pb::run_forked_trials(static_cast<int>(candidates.size()), def_.jobs, [&](int i) {
        const turn_outcome o = trial(e, candidates[static_cast<size_t>(i)]);
        // Only these bytes come back from the copy, so turn_outcome must stay trivially copyable
        // and free of pointers.
        return std::string(reinterpret_cast<const char*>(&o), sizeof o);
    });
    if (!results) {
        PB_LOG_WARN("bot: %s; playing an untried pull", results.message().c_str());
        return candidates.front();
    }
    size_t best = 0;
    double best_value = -1.0e18;
    turn_outcome best_outcome;
    for (size_t i = 0; i < results->size(); ++i) {
        const std::string& bytes = (*results)[i];
        // A trial that did not return a whole outcome cannot win.
        if (bytes.size() != sizeof(turn_outcome)) continue;
        turn_outcome o;
        std::memcpy(&o, bytes.data(), sizeof o);
        trial_frames_ += o.frames;
        const double v = turn_value(o);
        // The strict comparison lets the earlier candidate win a tie, which favours last turn's
        // best at index 0.
        if (v > best_value) {
            best_value = v;
            best = i;
            best_outcome = o;
        }
    }
    best_ = candidates[best];
    have_best_ = true;
    PB_LOG_DEBUG("bot: pull %.1f deg %.2f tap %d+%d: kills %d damage %d hp lost %d frames %d%s%s", best_.angle,
                 best_.strength, best_.tap_at, best_.hold, best_outcome.kills, best_outcome.damage, best_outcome.hp_lost,
                 best_outcome.frames, best_outcome.dead ? " dead" : "", best_outcome.cleared ? " cleared" : "");
    return best_;
}

bool player::press(pb::engine& e, const char* control) {
    pb::game_object* o = e.find(control);
    const pb::ui_rect* r = o ? o->get_component<pb::ui_rect>() : nullptr;
    if (!r) return false;
    const pb::rect s = r->screen_rect();
    // The press lands on the control's centre and is lifted there by the next before_frame.
    // Without a ui_rect nothing is queued.
    release_at_ = {s.x + s.w * 0.5f, s.y + s.h * 0.5f};
    e.input().push({pb::input_event_kind::pointer_down, release_at_});
    release_pending_ = true;
    return true;
}

bool player::finish(pb::engine& e, const char* result) {
    const globalsingleton& g = globalsingleton::Instance();
    auto* gm = find<gamemgr>(e, "gamemgr");
    auto* unit = find<unitcontrol>(e, "unit");
    const int kind = unit ? unit->nowindex : g.nowunit;
    const int level = kind >= 0 && kind < static_cast<int>(g.defaultunit.size()) ? g.defaultunit[static_cast<size_t>(kind)].level + 1 : 0;
    char line[320];
    std::snprintf(line, sizeof line,
                  "bot: player=%s mode=%s stage=%d unit=%d level=%d seed=%llu result=%s turns=%d hp=%d maxhp=%d "
                  "kills=%d score=%d frames=%lld trial_frames=%lld",
                  def_.random_player ? "random" : "search", g.gmode == globalsingleton::campain_mode ? "campaign" : "endless",
                  gm ? gm->StageIndex() + 1 : g.nowstage + 1, kind + 1, level,
                  static_cast<unsigned long long>(def_.seed), result, gm ? gm->totalturncount : 0, unit ? unit->myhp : 0,
                  unit ? unit->maxmyhp : 0, gm ? gm->monsterdeadcount : 0, gm ? gm->score : 0,
                  static_cast<long long>(frames_), static_cast<long long>(trial_frames_));
    summary_ = line;
    std::printf("%s\n", line);
    std::fflush(stdout);
    return false;
}

bool player::before_frame(pb::engine& e) {
    ++frames_;
    // The release comes before everything else, so a button press lasts one frame whatever has
    // opened since.
    if (release_pending_) {
        e.input().push({pb::input_event_kind::pointer_up, release_at_});
        release_pending_ = false;
        return true;
    }
    // A frame of -1 means no plan, and done() is false for it, hence the separate test.
    if (plan_.frame >= 0 && !plan_.done()) {
        feed(e, plan_);
        return true;
    }
    auto* gm = e.scene_name() == "game" ? find<gamemgr>(e, "gamemgr") : nullptr;
    // True until the count reaches 20000, when finish prints the result and returns false.
    // idle_frames_ is not reset between gaps.
    if (!gm) return ++idle_frames_ < k_stuck_frames || finish(e, "stuck");
    if (PanelOpen(e, objectnames::gameoverpopup)) return finish(e, gm->IsCleared() ? "clear" : "defeat");
    if (popup_wait_ > 0) {
        --popup_wait_;
        return true;
    }
    if (PanelOpen(e, objectnames::alivepopup)) {
        // Revive for cubes when they reach, else give up (a video is not a sure thing).
        if (++popup_seen_ < k_popup_settle) return true;
        popup_seen_ = 0;
        // If the popup is still open after the wait, popup_seen_ counts up again and the button is
        // pressed again.
        press(e, globalsingleton::Instance().totalcash >= 30 ? "cashbtn" : "endbtn");
        popup_wait_ = k_popup_settle;
        return true;
    }
    if (gm->IsPlayerTurnReady()) {
        frames_since_turn_ = 0;
        if (def_.turn_cap > 0 && gm->totalturncount >= def_.turn_cap) return finish(e, "turns");
        plan_ = make_plan(e, def_.random_player ? random_pull() : choose(e));
        // Frame 0 is sent in this same call, so the press starts from the state the trials were
        // copied from.
        feed(e, plan_);
        return true;
    }
    return ++frames_since_turn_ < k_stuck_frames || finish(e, "stuck");
}

bool bot_frame(pb::engine& e) {
    static std::unique_ptr<player> the_bot;
    if (!the_bot) {
        const pb::app_options& o = pb::current_app_options();
        the_bot = std::make_unique<player>(bot_def{.random_player = o.bot_random,
                                                   .candidates = o.bot_candidates,
                                                   .jobs = o.bot_jobs,
                                                   .turn_cap = o.bot_turns,
                                                   .seed = o.seed.value_or(1),
                                                   .headless = o.headless});
    }
    return the_bot->before_frame(e);
}

}  // namespace bot

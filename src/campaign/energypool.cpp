#include "campaign/energypool.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/base/system.h"
#include "state/constants.h"

namespace {

// The stored reference one second later (a countdown step), or now when it
// holds no date-time to move.
int64_t OneSecondOn(int64_t reference) {
    const auto ticks = pb::datetime_ticks(reference);
    if (!ticks || *ticks == 0) return pb::local_datetime_now();
    return pb::encode_datetime_ticks(*ticks + pb::k_datetime_ticks_per_second);
}

}  // namespace

energypool::energypool(globalsingleton& g) : g_(g) { Refresh(); }

int64_t energypool::SecondsBetween(int64_t from, int64_t to) {
    const auto a = pb::datetime_ticks(from);
    const auto b = pb::datetime_ticks(to);
    if (!a || !b) return 0;
    // Both fit in 62 bits, so the difference cannot overflow.
    const int64_t t = pb::k_datetime_ticks_per_second;
    const int64_t d = *b - *a;
    int64_t q = d / t, r = d % t;
    if (r < 0) { --q; r += t; }
    if (r * 2 > t || (r * 2 == t && (q & 1) != 0)) ++q;
    return q;
}

std::string energypool::CountdownText(int minute, int second) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minute, second);
    return buf;
}

void energypool::Refresh() {
    ismaxenergy_ = g_.totalenergy >= Constants::TOTALENERGY;
    const int left = std::max(0, g_.energyaddtime);
    text_ = CountdownText(left / 60, left % 60);
}

void energypool::ChangeEnergy(bool isfirst) {
    ismaxenergy_ = g_.totalenergy >= Constants::TOTALENERGY;
    if (ismaxenergy_) return;
    const int64_t now = pb::local_datetime_now();
    if (isfirst) {
        // A reference that is no date-time, or one after now (a clock set back,
        // a far future value), credits nothing: the countdown keeps its time
        // and counts from now. A reference of 0 ("never set") is the first
        // moment of the calendar, which fills the pool.
        const bool known = static_cast<bool>(pb::datetime_ticks(g_.energynowtime));
        const int64_t elapsed = known ? std::clamp<int64_t>(SecondsBetween(g_.energynowtime, now), 0,
                                                             std::numeric_limits<int32_t>::max())
                                      : 0;
        const int64_t left = static_cast<int64_t>(g_.energyaddtime) - elapsed;
        if (left <= 0) {
            // Whole points for the time away; the overshoot carries into the next.
            const int64_t over = -left;
            const int64_t total = static_cast<int64_t>(g_.totalenergy) + 1 + over / Constants::ENERGYTIME;
            if (total >= Constants::TOTALENERGY) {
                g_.totalenergy = Constants::TOTALENERGY;
                g_.energyaddtime = 0;
            } else {
                g_.totalenergy = static_cast<int32_t>(total);
                g_.energyaddtime = static_cast<int32_t>(Constants::ENERGYTIME - over % Constants::ENERGYTIME);
            }
        } else {
            g_.energyaddtime = static_cast<int32_t>(left);
        }
        g_.energynowtime = now;
        // The minutes shown follow the new wait (a catch-up on return from
        // the background may jump over several of them): as a running
        // countdown leaves them after the step that showed the wait, so a
        // wait of 60 next reads 00:59.
        minute_ = std::max(0, g_.energyaddtime - 1) / 60;
    } else {
        // The countdown ran out: the steps have already moved the reference to
        // this moment, so it stays (renewing it from the wall clock would drop
        // any time the game stood still, such as a spell in the background).
        g_.totalenergy += 1;
        if (g_.totalenergy >= Constants::TOTALENERGY) {
            g_.totalenergy = Constants::TOTALENERGY;
            g_.energyaddtime = 0;
        } else {
            g_.energyaddtime = Constants::ENERGYTIME;
        }
        const auto ticks = pb::datetime_ticks(g_.energynowtime);
        if (!ticks || *ticks == 0) g_.energynowtime = now;
        // The step's "00:00" stays on screen until the next step.
        ismaxenergy_ = g_.totalenergy >= Constants::TOTALENERGY;
        return;
    }
    Refresh();
}

bool energypool::EnergyTimeUpdate(float dt) {
    if (ismaxenergy_) return false;
    energytick_ += dt;
    if (energytick_ < 1.0f) return false;
    energytick_ = 0.0f;
    // The pair moves together: one second less to wait, as of one second later.
    g_.energyaddtime = g_.energyaddtime > std::numeric_limits<int32_t>::min() ? g_.energyaddtime - 1 : g_.energyaddtime;
    g_.energynowtime = OneSecondOn(g_.energynowtime);
    second_ = g_.energyaddtime;
    if (g_.energyaddtime >= 60) {
        second_ = g_.energyaddtime % 60;
        minute_ = g_.energyaddtime / 60;
    }
    text_ = CountdownText(minute_, second_);
    if (second_ <= 0) {
        --minute_;
        if (minute_ < 0) {
            ChangeEnergy(false);
            minute_ = 5;
        }
    }
    return true;
}

bool energypool::TryStartStage() {
    if (g_.totalenergy < STARTCOST) return false;
    g_.totalenergy -= STARTCOST;
    g_.energyaddtime = Constants::ENERGYTIME;
    g_.energynowtime = pb::local_datetime_now();
    Refresh();
    return true;
}

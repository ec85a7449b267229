#pragma once
// The campaign's energy pool over globalsingleton's totalenergy, energyaddtime
// and energynowtime: one point every Constants.ENERGYTIME seconds up to
// Constants.TOTALENERGY (rewards may raise it above), the catch-up for the
// time away when the map opens, the on-screen countdown and the price of a
// stage start.
//
// The pair (energyaddtime, energynowtime) always means "this many seconds to
// the next point, as of this instant": every countdown step moves both, so a
// save at any moment and the next catch-up count each second once. Elapsed
// time is taken between instants (the stored value is the UTC instant, so a
// change of zone or daylight saving moves nothing), in 64 bits, and never
// negative: a clock set back re-anchors the reference and keeps the countdown.
#include <cstdint>
#include <string>

#include "state/globalsingleton.h"

class energypool {
public:
    static constexpr int STARTCOST = 3;  // points a stage start takes
    static constexpr float FIRSTSTEP = 0.5f;  // s of game time from opening to the first countdown step

    explicit energypool(globalsingleton& g = globalsingleton::Instance());

    // Catch-up for the time away (isfirst, at the map's set-up: whole points
    // with the overshoot carried into the next) or the point of an expired
    // countdown. Nothing changes at 10 or more points.
    void ChangeEnergy(bool isfirst);
    // One frame of the on-screen countdown (dt: game seconds of the frame). True
    // when the countdown text or the points changed, so the screen refreshes
    // its energy texts. The first step comes FIRSTSTEP after construction, then
    // one per second.
    bool EnergyTimeUpdate(float dt);
    // The pool holds 10 or more: no countdown, no regeneration.
    bool ismaxenergy() const { return ismaxenergy_; }
    // "mm:ss", as shown below the points.
    const std::string& countdown_text() const { return text_; }
    // Starting a stage: false and nothing changes below 3 points; else -3
    // points, a full countdown anchored now, true (the caller sets gmode, saves
    // and loads the battle).
    bool TryStartStage();
    // After an outside change of the pool (the energy video reward): recompute
    // ismaxenergy and the countdown text.
    void Refresh();

    // The countdown display's parts, as the last step left them.
    int minute() const { return minute_; }
    int second() const { return second_; }

    // Whole seconds from the encoded instant `from` to `to`, rounded to the
    // nearest (halves to even), in 64 bits; 0 when either is not a date-time.
    // Negative when `to` is earlier.
    static int64_t SecondsBetween(int64_t from, int64_t to);
    // "mm:ss" ("{0:00}:{1:00}": each part at least two digits).
    static std::string CountdownText(int minute, int second);

private:
    globalsingleton& g_;
    float energytick_ = FIRSTSTEP;
    int second_ = 0;
    int minute_ = 0;
    bool ismaxenergy_ = false;
    std::string text_;
};

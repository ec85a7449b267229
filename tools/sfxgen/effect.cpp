#include <algorithm>
#include <cmath>

#include "recipes.h"

namespace sfx {

clip render_effect(const effect_def& e) {
    clip c{effect_rate, {}, false};
    for (const layer& l : e.layers) add_voice(c.samples, l.v, c.rate, l.at);
    size_t tail = 0;
    if (e.echo_delay > 0) {
        // Echoes until they have fallen by 60 dB.
        const float repeats = e.echo_feedback > 0 ? std::log(0.001f) / std::log(e.echo_feedback) : 1.0f;
        tail += size_t(e.echo_delay * (repeats + 1.0f) * float(c.rate));
    }
    if (e.reverb_mix > 0) tail += size_t(c.rate) * 2;
    c.samples.resize(c.samples.size() + tail, 0.0f);
    if (e.echo_delay > 0) echo(c.samples, c.rate, e.echo_delay, e.echo_feedback, e.echo_mix);
    if (e.reverb_mix > 0) {
        const auto wet = reverb(c.samples, c.rate, e.reverb_room, 0.4f);
        for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] += wet[i] * e.reverb_mix;
    }
    finish_effect(c);
    return c;
}

}  // namespace sfx
